#pragma once
// Field values to and from their bytes in a record. Texts cross code page 1252 here and
// nowhere else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/field.h"
#include "xbase/memo_file.h"
#include "xbase/record_view.h"
#include "xbase/value.h"

namespace xbase::detail {

// Where new memo contents go; returns the block the record then points to.
class MemoSink {
 public:
  virtual ~MemoSink() = default;
  virtual std::uint32_t write_memo(std::uint32_t old_block, std::string_view data,
                                   MemoKind kind) = 0;
};

std::string utf8_from_1252(std::string_view bytes);
std::string cp1252_from_utf8(std::string_view text);

// A record with every field blank (and nothing null), not deleted.
std::string blank_record(const Structure& structure);

bool is_null(const Structure& structure, const Field& field, const char* record);
// Throws Error(damaged) for bytes no writer could have produced (`table` names it).
Value decode(const Structure& structure, const Field& field, const char* record,
             const MemoSource* memos, std::string_view table);
// The same into `out`, reusing what it holds (a text's buffer).
void decode(const Structure& structure, const Field& field, const char* record,
            const MemoSource* memos, std::string_view table, Value& out);
// An N, F, I or Y field's value as decode() gives it, without a Value, into `out`; false (and
// `out` untouched) for a null, for another type, and for bytes that decode() must judge (a
// blank N field, a damaged one).
bool decode_number(const Structure& structure, const Field& field, const char* record,
                   Decimal& out);
// An L field's value as decode() gives it; nullopt for a null, another type, or a letter that
// decode() must judge.
std::optional<bool> decode_logical(const Structure& structure, const Field& field,
                                   const char* record);
// Every field of the record into out[0] .. out[fields - 1], the same way.
void decode_row(const Structure& structure, const char* record, const MemoSource* memos,
                std::string_view table, Value* out);
// What an L field's byte stands for; nullopt for a byte no writer stores. Inline: walks and
// filters read it for every row.
inline std::optional<bool> logical_of(char letter) {
  switch (letter) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
    case ' ':
    case '?':
    case '\0':
      return false;
    default:
      return std::nullopt;
  }
}

// The memo block a memo-like field points to (0: empty).
std::uint32_t memo_block(const Field& field, const char* record);

// Writes a value into the record, converting between compatible kinds; Error(data mismatch),
// Error(numeric_overflow) or Error(not_null) when it cannot be stored.
void encode(const Structure& structure, const Field& field, const Value& value, char* record,
            MemoSink* memos);

// Converts a value to what `to` holds (structure changes keep values across types); nullopt
// leaves the field blank (a null going into a column that takes none).
std::optional<Value> convert(const Value& value, const Field& to);

}  // namespace xbase::detail
