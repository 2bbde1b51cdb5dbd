#pragma once
// Word-at-a-time readers of the stored forms that a walk decodes for every row: the binary
// integers, texts checked for bytes above 127, right-aligned numbers and YYYYMMDD dates.
// Internal to the field codec; each answers "not in the usual form" rather than judging, and
// the codec's general readers decide the rest.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xbase::detail::stored {

inline std::uint32_t load_u32(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
  }
}

inline std::uint64_t load_u64(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return std::uint64_t{load_u32(p)} | std::uint64_t{load_u32(p + 4)} << 32;
  }
}

// Eight bytes as they lie in memory, byte 0 lowest (SWAR tests below rely on that order).
inline std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

constexpr std::uint64_t repeat(unsigned char byte) {
  return 0x0101010101010101ull * byte;
}

// Sixteen bytes in one register where the machine has them (SSE2 on every x86-64).
using Chunk = std::uint64_t __attribute__((vector_size(16)));

// Copies n bytes and tells whether all of them are ASCII, in one pass: a text field's bytes go
// straight into the value's buffer when they need no conversion. The last chunk overlaps the
// one before it, so that no width needs a byte-wise tail.
inline bool copy_ascii(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    Chunk seen{};
    Chunk chunk;
    for (std::size_t i = 0; i + 16 < n; i += 16) {
      std::memcpy(&chunk, from + i, 16);
      std::memcpy(to + i, &chunk, 16);
      seen |= chunk;
    }
    std::memcpy(&chunk, from + n - 16, 16);
    std::memcpy(to + n - 16, &chunk, 16);
    seen |= chunk;
    return ((seen[0] | seen[1]) & repeat(0x80)) == 0;
  }
  if (n >= 8) {
    std::uint64_t first, last;
    std::memcpy(&first, from, 8);
    std::memcpy(&last, from + n - 8, 8);
    std::memcpy(to, &first, 8);
    std::memcpy(to + n - 8, &last, 8);
    return ((first | last) & repeat(0x80)) == 0;
  }
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    to[i] = from[i];
    seen |= static_cast<unsigned char>(from[i]);
  }
  return (seen & 0x80) == 0;
}

// Whether the first n of `width` bytes are all blanks.
inline bool blanks(const char* p, std::size_t n, std::size_t width) {
  if (n < 8 && width >= 8) {
    // One load of the first eight and a mask: the blanks ahead of a number are few.
    const std::uint64_t first = ~(~0ull << (8 * n));
    return ((word_at(p) ^ repeat(' ')) & first) == 0;
  }
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (word_at(p + i) != repeat(' ')) return false;
    return word_at(p + n - 8) == repeat(' ');
  }
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

// For a word whose bytes had '0' taken off (xor 0x30): 0x80 in each byte that was not a digit.
inline std::uint64_t non_digits(std::uint64_t x) {
  return (((x & repeat(0x7F)) + repeat(0x76)) | x) & repeat(0x80);
}

// Eight digit values (0..9, the first byte the most significant) as the number they write.
inline std::uint32_t combine_digits(std::uint64_t digits) {
  // Pairs, then fours, then all eight.
  digits = digits * 10 + (digits >> 8);
  digits = ((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
            ((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

constexpr std::uint64_t powers_of_ten[] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000};

// The whole and fraction digits of an aligned number (below), read a word at a time; `at` is
// where the whole digits start.
enum class Digits { read, refused, by_bytes };
[[gnu::always_inline]] inline Digits digits_by_words(const char* p, std::size_t width,
                                                     std::size_t places, std::uint64_t& value,
                                                     std::size_t& at) {
  const std::size_t whole_end = width - places - (places > 0 ? 1 : 0);
  // Eight bytes cover the fraction, eight the end of the whole part: the usual widths.
  if (width < 8 || places > 8 || whole_end < 8) return Digits::by_bytes;
  std::uint64_t fraction = 0;
  if (places > 0) {
    const std::uint64_t x = word_at(p + width - 8) ^ repeat('0');
    const std::uint64_t last = ~0ull << (8 * (8 - places));
    if ((non_digits(x) & last) != 0 || p[whole_end] != '.') return Digits::refused;
    fraction = combine_digits(x & last);
  }
  const std::uint64_t x = word_at(p + whole_end - 8) ^ repeat('0');
  // The whole digits run back from the point to the first byte that is not one.
  const auto count = static_cast<std::size_t>(std::countl_zero(non_digits(x)) / 8);
  if (count == 0) return Digits::refused;  // no whole digit: ".5" and the like
  if (count == 8 && whole_end > 8) return Digits::by_bytes;
  const std::uint64_t whole = combine_digits(x & (~0ull << (8 * (8 - count))));
  value = whole * powers_of_ten[places] + fraction;
  at = whole_end - count;
  return Digits::read;
}

// The same digit by digit from the end, for any width.
[[gnu::noinline]] inline bool digits_by_bytes(const char* p, std::size_t width, std::size_t places,
                                              std::uint64_t& value, std::size_t& at) {
  at = width;
  value = 0;
  for (std::size_t k = 0; k < places; ++k) {
    const auto digit = static_cast<unsigned char>(p[--at] - '0');
    if (digit > 9) return false;
    value += digit * powers_of_ten[k];
  }
  if (places > 0 && p[--at] != '.') return false;
  std::size_t k = places;
  while (at > 0) {
    const auto digit = static_cast<unsigned char>(p[at - 1] - '0');
    if (digit > 9) break;
    if (k == 18) return false;
    value += digit * powers_of_ten[k++];
    --at;
  }
  return k > places;  // at least one whole digit
}

// The number layout that this engine and the platform write: right-aligned in `width` bytes,
// blanks, an optional sign, at least one whole digit, and (for `places` > 0) the point and
// exactly that many digits; at most 18 digits in all. True with the mantissa (the digits as
// one integer, scaled by `places`) for those bytes; false for any other layout.
[[gnu::always_inline]] inline bool aligned_mantissa(const char* p, std::size_t width,
                                                    std::size_t places, std::int64_t& mantissa) {
  if (places > 17 || width == 0 || places + (places > 0 ? 1 : 0) >= width) return false;
  std::uint64_t value = 0;
  std::size_t at = 0;
  switch (digits_by_words(p, width, places, value, at)) {
    case Digits::read:
      break;
    case Digits::refused:
      return false;
    case Digits::by_bytes:
      if (!digits_by_bytes(p, width, places, value, at)) return false;
      break;
  }
  bool negative = false;
  if (at > 0 && (p[at - 1] == '-' || p[at - 1] == '+')) negative = p[--at] == '-';
  if (!blanks(p, at, width)) return false;
  mantissa = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return true;
}

// A YYYYMMDD date's eight bytes as its year, month and day; false when one of them is not a
// digit.
inline bool date_digits(const char* p, int& year, int& month, int& day) {
  std::uint64_t x = word_at(p) ^ repeat('0');
  if (non_digits(x) != 0) return false;
  // Pairs of digits in bytes 0, 2, 4 and 6: the century, the year in it, the month, the day.
  x = x * 10 + (x >> 8);
  year = static_cast<int>(x & 0xFF) * 100 + static_cast<int>(x >> 16 & 0xFF);
  month = static_cast<int>(x >> 32 & 0xFF);
  day = static_cast<int>(x >> 48 & 0xFF);
  return true;
}

}  // namespace xbase::detail::stored
