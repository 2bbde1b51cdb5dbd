#pragma once
// Index keys as bytes that sort as their values do. Texts are code page 1252, padded with
// blanks to the key length and collated; numbers, dates and date-times are 8-byte IEEE doubles
// (dates as Julian day numbers), big-endian with the sign bit flipped for positives and every
// bit flipped for negatives, as the file layout has them; logicals are "F" or "T".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/cdx/collation.h"
#include "xbase/cdx/node.h"
#include "xbase/date.h"
#include "xbase/decimal.h"

namespace xbase::cdx {

enum class KeyType : char { text = 'C', number = 'N', date = 'D', datetime = 'T', logical = 'L' };

std::optional<KeyType> key_type_of(char letter);
// The blank that leaves drop from key ends: 0x20 for texts, 0x00 for the others.
inline char key_blank(KeyType type) {
  return type == KeyType::text ? ' ' : '\0';
}
inline KeyShape key_shape(KeyType type, std::uint16_t length) {
  return {length, key_blank(type)};
}

std::string text_key(std::string_view cp1252, std::size_t length, Collation collation);
std::string number_key(double value);
// The same 8 bytes written at `out`.
void put_number_key(double value, char* out);
std::string number_key(const Decimal& value);
std::string date_key(const Date& date);
std::string datetime_key(const DateTime& datetime);
std::string logical_key(bool value);

double decode_number_key(std::string_view key);

}  // namespace xbase::cdx
