#pragma once
// Little- and big-endian field access for the index file's pages. Every read is bounds-checked
// by the caller's page size; these helpers only assemble bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xbase::cdx::detail {

inline std::uint32_t get_le(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
inline std::uint16_t get_le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(get_le(bytes, at, 2));
}
inline std::uint32_t get_le32(std::string_view bytes, std::size_t at) {
  return get_le(bytes, at, 4);
}
inline std::uint32_t get_be32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline void put_le(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void put_le16(std::string& bytes, std::size_t at, std::uint32_t value) {
  put_le(bytes, at, value, 2);
}
inline void put_le32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put_le(bytes, at, value, 4);
}
inline void put_be32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
}

// Where two byte strings first differ before `limit` (`limit` when they do not), eight bytes
// at a time; the last eight end at `limit`, overlapping those before. Keys of a tag run
// through this in every sort and every leaf.
inline std::size_t first_mismatch(const char* a, const char* b, std::size_t limit) {
  const auto differing = [&](std::size_t at) {
    std::uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    x ^= y;
    if (x == 0) return std::size_t{8};
    return static_cast<std::size_t>(std::endian::native == std::endian::little
                                        ? std::countr_zero(x) / 8
                                        : std::countl_zero(x) / 8);
  };
  if (limit < 8) {
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }
  for (std::size_t n = 0; n + 8 <= limit; n += 8) {
    const std::size_t d = differing(n);
    if (d < 8) return n + d;
  }
  const std::size_t d = differing(limit - 8);
  return d < 8 ? limit - 8 + d : limit;
}

}  // namespace xbase::cdx::detail
