// The word-at-a-time key sort against a plain stable comparison sort, on keys that tie,
// share long prefixes, hold blanks and high bytes, across the lengths where words split, and
// on either side of the count from which differing bits are packed into wide digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/key_sort.h"

namespace xbase::cdx {
namespace {

std::vector<std::uint32_t> reference_order(const std::string& keys, std::size_t length) {
  std::vector<std::uint32_t> order(length == 0 ? 0 : keys.size() / length);
  std::iota(order.begin(), order.end(), 0u);
  const std::string_view all(keys);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return all.substr(a * length, length) < all.substr(b * length, length);
  });
  return order;
}

// `count` keys of `length` bytes: a shared prefix, then a few distinct bytes (so that many
// keys tie), blanks or high bytes, then padding.
std::string make_keys(std::mt19937& rng, std::size_t length, std::size_t count, std::size_t prefix,
                      unsigned alphabet) {
  std::string keys;
  keys.reserve(length * count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string key(length, ' ');
    for (std::size_t b = 0; b < length; ++b) {
      if (b < prefix) {
        key[b] = 'P';
      } else if (rng() % 4 != 0) {
        const unsigned pick = rng() % alphabet;
        key[b] = pick == 0   ? ' '
                 : pick == 1 ? '\xF1'
                 : pick == 2 ? '\0'
                             : static_cast<char>('A' + pick);
      }
    }
    keys += key;
  }
  return keys;
}

TEST(KeySort, MatchesAStableComparisonSort) {
  std::mt19937 rng(7);
  struct Case {
    std::size_t length, count, prefix;
    unsigned alphabet;
  };
  const Case cases[] = {
      {1, 1000, 0, 4},    {7, 3000, 0, 5},     {8, 3000, 3, 4}, {9, 5000, 8, 3},
      {10, 20000, 4, 12}, {16, 4000, 15, 3},   {17, 300, 0, 2}, {40, 20000, 15, 11},
      {40, 100, 0, 3},    {240, 2000, 200, 3}, {12, 255, 2, 4}, {12, 256, 2, 4},
      {24, 50000, 0, 2},  {5, 0, 0, 2},        {5, 1, 0, 2},    {16, 10000, 0, 190},
      {20, 4096, 3, 6},   {20, 4095, 3, 6},
  };
  for (const Case& c : cases) {
    const std::string keys = make_keys(rng, c.length, c.count, c.prefix, c.alphabet);
    EXPECT_EQ(sort_keys(keys.data(), c.length, c.count), reference_order(keys, c.length))
        << "length " << c.length << ", " << c.count << " keys";
  }
}

TEST(KeySort, EqualKeysKeepTheirPositions) {
  const std::string keys(10 * 1000, 'K');
  std::vector<std::uint32_t> expected(1000);
  std::iota(expected.begin(), expected.end(), 0u);
  EXPECT_EQ(sort_keys(keys.data(), 10, 1000), expected);
}

}  // namespace
}  // namespace xbase::cdx
