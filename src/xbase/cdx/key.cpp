/*
 * Funnels numbers, dates and date-times through put_number_key, so those keys share one byte
 * layout, which decode_number_key must keep inverting; texts and logicals take their own paths.
 */
#include "xbase/cdx/key.h"

#include <bit>
#include <cstring>

namespace xbase::cdx {

std::optional<KeyType> key_type_of(char letter) {
  switch (letter) {
    case 'C':
      return KeyType::text;
    case 'N':
      return KeyType::number;
    case 'D':
      return KeyType::date;
    case 'T':
      return KeyType::datetime;
    case 'L':
      return KeyType::logical;
    default:
      return std::nullopt;
  }
}

std::string text_key(std::string_view cp1252, std::size_t length, Collation collation) {
  std::string key(cp1252.substr(0, length));
  // Padding comes before collation, so the added blanks are collated like the text's own.
  key.resize(length, ' ');
  collate(key, collation);
  return key;
}

std::string number_key(double value) {
  std::string key(8, '\0');
  put_number_key(value, key.data());
  return key;
}

void put_number_key(double value, char* out) {
  if (value == 0) value = 0;  // -0 and 0 are one key
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Setting the sign bit puts positives above negatives, and inverting negatives sorts larger
  // magnitudes lower: 1.0 (3FF0...) starts BF F0, -1.0 (BFF0...) starts 40 0F.
  bits = (bits & (std::uint64_t{1} << 63)) ? ~bits : bits | (std::uint64_t{1} << 63);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
}

std::string number_key(const Decimal& value) {
  return number_key(value.to_double());
}

std::string date_key(const Date& date) {
  return number_key(static_cast<double>(date.julian()));
}

std::string datetime_key(const DateTime& datetime) {
  if (datetime.empty()) return number_key(0.0);
  // The time is a fraction of a day: noon, 43,200,000 ms, adds 0.5.
  return number_key(datetime.date.julian() + datetime.millisecond / 86'400'000.0);
}

std::string logical_key(bool value) {
  return value ? "T" : "F";
}

double decode_number_key(std::string_view key) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8 && i < key.size(); ++i)
    bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  // A set top bit marks a value stored as non-negative.
  bits = (bits & (std::uint64_t{1} << 63)) ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

}  // namespace xbase::cdx
