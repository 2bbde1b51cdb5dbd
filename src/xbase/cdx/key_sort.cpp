#include "xbase/cdx/key_sort.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace xbase::cdx {

namespace {

struct Item {
  std::uint64_t word;  // the key's bytes at the current offset, big-endian
  std::uint32_t at;
};

// Below this many items a comparison sort beats counting 256 buckets per byte.
constexpr std::size_t radix_threshold = 256;

class KeySorter {
 public:
  KeySorter(const char* keys, std::size_t length, std::size_t count)
      : keys_(keys), length_(length), scratch_(count) {}

  // Sorts items that agree on their keys' first `offset` bytes, leaving ties in their
  // incoming order, which is position order.
  void sort(std::span<Item> items, std::size_t offset) {
    load_words(items, offset);
    if (items.size() < radix_threshold) {
      std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.word != b.word ? a.word < b.word : a.at < b.at;
      });
    } else {
      radix_sort(items);
    }
    if (offset + 8 >= length_) return;
    for (std::size_t first = 0; first < items.size();) {
      std::size_t last = first + 1;
      while (last < items.size() && items[last].word == items[first].word) ++last;
      if (last - first > 1) sort(items.subspan(first, last - first), offset + 8);
      first = last;
    }
  }

 private:
  void load_words(std::span<Item> items, std::size_t offset) const {
    const std::size_t take = std::min<std::size_t>(8, length_ - offset);
    for (Item& item : items) {
      const auto* k = reinterpret_cast<const unsigned char*>(keys_ + item.at * length_ + offset);
      std::uint64_t w = 0;
      for (std::size_t b = 0; b < take; ++b) w = (w << 8) | k[b];
      item.word = w << (8 * (8 - take));
    }
  }

  // A stable least-significant-byte-first sort on the words; bytes that every item shares
  // (a common prefix, padding) cost one count and no pass.
  void radix_sort(std::span<Item> items) {
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const Item& item : items)
      for (unsigned b = 0; b < 8; ++b) ++counts[b][(item.word >> (8 * b)) & 0xFF];
    std::span<Item> from = items;
    std::span<Item> to(scratch_.data(), items.size());
    for (unsigned b = 0; b < 8; ++b) {
      auto& count = counts[b];
      if (std::find(count.begin(), count.end(), items.size()) != count.end()) continue;
      std::uint32_t sum = 0;
      for (std::uint32_t& c : count) sum += std::exchange(c, sum);
      for (const Item& item : from) to[count[(item.word >> (8 * b)) & 0xFF]++] = item;
      std::swap(from, to);
    }
    if (from.data() != items.data()) std::copy(from.begin(), from.end(), items.begin());
  }

  const char* keys_;
  std::size_t length_;
  std::vector<Item> scratch_;
};

}  // namespace

std::vector<std::uint32_t> sort_keys(const char* keys, std::size_t length, std::size_t count) {
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i].at = static_cast<std::uint32_t>(i);
  if (length > 0) KeySorter(keys, length, count).sort(items, 0);
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = items[i].at;
  return order;
}

}  // namespace xbase::cdx
