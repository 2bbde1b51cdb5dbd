#pragma once
// Errors of the table engine. Each carries the condition number that the system's classes see
// (the platform's own numbers, so handlers can test for "file in use" or "damaged table") and
// a message in the platform's words.
#include <string>
#include <string_view>

#include "host/error.h"

namespace xbase {

namespace condition {
inline constexpr int file_not_found = 1;         // File does not exist.
inline constexpr int file_in_use = 3;            // File is in use.
inline constexpr int end_of_file = 4;            // End of file encountered.
inline constexpr int record_out_of_range = 5;    // Record is out of range.
inline constexpr int file_exists = 7;            // File already exists.
inline constexpr int variable_not_found = 12;    // Variable 'x' is not found.
inline constexpr int alias_not_found = 13;       // Alias 'x' is not found.
inline constexpr int not_a_table = 15;           // Not a table.
inline constexpr int alias_in_use = 24;          // Alias name is already in use.
inline constexpr int beginning_of_file = 38;     // Beginning of file is encountered.
inline constexpr int numeric_overflow = 39;      // Numeric overflow. Data was lost.
inline constexpr int memo_missing = 41;          // Memo file is missing or is invalid.
inline constexpr int no_table_open = 52;         // No table is open in the current work area.
inline constexpr int data_type_mismatch = 107;   // Data type mismatch.
inline constexpr int file_in_use_other = 108;    // File is in use by another user.
inline constexpr int record_in_use_other = 109;  // Record is in use by another user.
inline constexpr int exclusive_required = 110;   // File must be opened exclusively.
inline constexpr int read_only = 111;            // Cannot update the cursor, since it is read-only.
inline constexpr int index_mismatch = 114;       // Index does not match the table.
inline constexpr int field_not_found = 1806;     // Column 'x' is not found (structure changes).
inline constexpr int field_exists = 1805;        // Duplicate field names.
inline constexpr int not_null = 1581;            // Field 'x' does not accept null values.
inline constexpr int invalid_field = 1734;       // Invalid field definition.
inline constexpr int read_error = 1104;          // Error reading file.
inline constexpr int write_error = 1105;         // Error writing to file.
inline constexpr int access_denied = 1705;       // File access is denied.
inline constexpr int read_only_field = 2088;     // Field 'x' is read-only.
inline constexpr int damaged = 2091;             // Table has become corrupted.
}  // namespace condition

class Error : public host::Error {
 public:
  Error(int condition, const std::string& message) : host::Error(message, condition) {}
  int condition() const { return code(); }
};

// The platform's messages, for the conditions raised in more than one place.
[[noreturn]] void throw_damaged(std::string_view table_name);
[[noreturn]] void throw_file_not_found(std::string_view file_name);
[[noreturn]] void throw_field_not_found(std::string_view field_name);

}  // namespace xbase
