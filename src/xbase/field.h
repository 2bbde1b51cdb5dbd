#pragma once
// Column definitions and the structure of a table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xbase {

// Column type letters as the table format writes them.
enum class FieldType : char {
  character = 'C',
  numeric = 'N',
  floating = 'F',
  integer = 'I',
  currency = 'Y',
  date = 'D',
  datetime = 'T',
  logical = 'L',
  memo = 'M',
  double_ = 'B',
  general = 'G',
  varchar = 'V',
  varbinary = 'Q',
  blob = 'W',
};

// A column as a caller asks for it (create, add, alter).
struct FieldSpec {
  std::string name;  // up to 10 characters; stored upper-case
  FieldType type = FieldType::character;
  int width = 0;     // ignored for the fixed-width types
  int decimals = 0;  // N, F, B
  bool nullable = false;
  bool binary = false;            // NOCPTRANS: C and M hold bytes that are never converted
  std::int32_t autoinc_step = 0;  // I only; 0 = no autoincrement
  std::int32_t autoinc_next = 1;  // first value handed out when autoincrementing
};

// A column as the table holds it.
struct Field {
  std::string name;  // upper-case, as stored
  FieldType type = FieldType::character;
  int width = 0;
  int decimals = 0;
  bool nullable = false;
  bool binary = false;
  std::int32_t autoinc_step = 0;  // 0 = not autoincrementing
  std::int32_t autoinc_next = 0;  // next value the table hands out
  // Layout inside a record.
  std::uint32_t offset = 0;  // from the start of the record (byte 0 is the deleted flag)
  int null_bit = -1;         // bit in _NullFlags for nullable fields, else -1
  int varlength_bit = -1;    // bit in _NullFlags for V and Q fields, else -1

  bool autoincrement() const { return autoinc_step != 0; }
  bool is_memo_like() const;  // M, G, W: the record holds a block number
  FieldSpec spec() const;
};

// Whether two column names are the same name, as tables find columns (letters in either case).
bool same_name(std::string_view stored, std::string_view wanted);

// The columns of a table in their order, found by name case-insensitively.
class Structure {
 public:
  Structure() = default;
  // Lays out the columns (offsets, null bits); throws Error(invalid_field / field_exists).
  static Structure from_specs(const std::vector<FieldSpec>& specs);
  // A structure read from a file, already laid out and checked by the reader.
  static Structure from_layout(std::vector<Field> fields, std::optional<Field> null_flags,
                               std::uint32_t record_length);

  const std::vector<Field>& fields() const { return fields_; }
  std::size_t size() const { return fields_.size(); }
  const Field& operator[](std::size_t index) const { return fields_[index]; }
  std::optional<std::size_t> find(std::string_view name) const;
  // The same, trying position `hint` first (callers that name columns in their order).
  std::optional<std::size_t> find(std::string_view name, std::size_t hint) const;
  // Throws Error(variable_not_found) for an unknown name.
  std::size_t index_of(std::string_view name) const;

  std::uint32_t record_length() const { return record_length_; }
  // The hidden _NullFlags column, when some column is nullable or variable-length.
  const std::optional<Field>& null_flags() const { return null_flags_; }
  bool has_memo() const;
  bool has_autoincrement() const;
  // The next value an autoincrementing column hands out.
  void set_counter(std::size_t field, std::int32_t next) { fields_[field].autoinc_next = next; }
  bool has_varlength() const;

 private:
  static std::string name_key(std::string_view name);
  void index_names();

  std::vector<Field> fields_;
  std::optional<Field> null_flags_;
  std::uint32_t record_length_ = 1;
  std::unordered_map<std::string, std::size_t> by_name_;  // name_key() of each field's name
};

}  // namespace xbase
