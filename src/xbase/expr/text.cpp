/*
 * Changes case and trims blanks for text held as single bytes of code page 1252. Lengths never
 * change, since each letter maps to one byte, so the case functions work in place. Upper case goes
 * through a table computed at compile time from upper_of(), while lower case is worked out per
 * byte.
 */
#include "xbase/expr/text.h"

#include <array>

namespace xbase::expr {

namespace {

// Letters of code page 1252 with both cases: ASCII, Š Œ Ž Ÿ and the Latin-1 block.
constexpr char upper_of(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // Cases lie 32 apart here too: 0xE9 becomes 0xC9. 0xF7 is the division sign, not a letter.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A:
      return static_cast<char>(0x8A);
    case 0x9C:
      return static_cast<char>(0x8C);
    case 0x9E:
      return static_cast<char>(0x8E);
    case 0xFF:
      return static_cast<char>(0x9F);
    default:
      return static_cast<char>(c);
  }
}

char lower_of(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // 0xD7 is the multiplication sign and has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A:
      return static_cast<char>(0x9A);
    case 0x8C:
      return static_cast<char>(0x9C);
    case 0x8E:
      return static_cast<char>(0x9E);
    case 0x9F:
      return static_cast<char>(0xFF);
    default:
      return static_cast<char>(c);
  }
}

// UPPER() runs over every key of a tag build: one look-up per byte.
constexpr std::array<char, 256> upper_table = [] {
  std::array<char, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = upper_of(static_cast<unsigned char>(c));
  return table;
}();

}  // namespace

char to_upper(char cp1252) {
  return upper_table[static_cast<unsigned char>(cp1252)];
}

void to_upper(std::string& cp1252) {
  // The explicit span selects the other overload; passing the string itself would recurse forever.
  to_upper(std::span<char>(cp1252));
}

void to_upper(std::span<char> cp1252) {
  // Where char is signed, bytes from 0x80 up would index below the table without the cast.
  for (char& c : cp1252) c = upper_table[static_cast<unsigned char>(c)];
}

void to_lower(std::string& cp1252) {
  for (char& c : cp1252) c = lower_of(static_cast<unsigned char>(c));
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim_left(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trim_right(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace xbase::expr
