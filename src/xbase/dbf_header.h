#pragma once
// The table file's header: the 32-byte prologue, one 32-byte descriptor per field, the 0x0D
// terminator and, in the 0x30 layout, the 263-byte backlink area. Everything read is checked
// against the file's size before use.
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/field.h"

namespace xbase::detail {

namespace table_flag {
inline constexpr std::uint8_t structural_index = 0x01;
inline constexpr std::uint8_t memo = 0x02;
}  // namespace table_flag

inline constexpr std::uint8_t code_page_1252 = 0x03;
inline constexpr std::size_t prologue_size = 32;
inline constexpr std::size_t descriptor_size = 32;
inline constexpr std::size_t backlink_size = 263;

struct DbfHeader {
  std::uint8_t version = 0x30;
  std::uint32_t record_count = 0;
  std::uint16_t header_length = 0;
  std::uint8_t table_flags = 0;
  std::uint8_t code_page = code_page_1252;
  Structure structure;
  // Memo pointers as 10 ASCII digits (0x03 and 0xF5 tables) rather than 4 binary bytes.
  bool text_memo_pointers = false;

  bool has_memo_file() const;
  // Offset of field `index`'s descriptor (for the autoincrement counter at +19).
  static std::size_t descriptor_offset(std::size_t index) {
    return prologue_size + index * descriptor_size;
  }
};

// The header's total length, read from the prologue; 0 when it is too short to tell.
std::size_t declared_header_length(std::string_view prologue);
// Parses a whole header; Error(not_a_table) for a file that is not a table at all, and
// Error(damaged) for one whose header contradicts itself or the file size.
DbfHeader parse_header(std::string_view bytes, std::uint64_t file_size, std::string_view name);
// The header of a new 0x30-family table.
std::string serialize_header(const Structure& structure, std::uint32_t record_count,
                             std::uint8_t table_flags);
// The version byte a new table with this structure gets.
std::uint8_t version_for(const Structure& structure);
// Writes today's date into the prologue's "last update" bytes.
void stamp_update_date(char* prologue);

std::uint32_t read_u32(const char* p);
std::uint16_t read_u16(const char* p);
void write_u32(char* p, std::uint32_t v);
void write_u16(char* p, std::uint16_t v);

}  // namespace xbase::detail
