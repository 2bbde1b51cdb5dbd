#include "xbase/cdx/key_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <span>
#include <utility>

#include "xbase/cdx/bytes.h"

namespace xbase::cdx {

namespace {

using Item = SortItem;

// Below this many items a comparison sort beats counting 256 buckets per byte.
constexpr std::size_t radix_threshold = 256;

// Stable least-significant-digit-first passes between `from` and `to`: every pass's digits are
// counted in one read of the elements, then each pass scatters them. `digit_of(element, pass)`
// is below `buckets`. Returns the span that holds the sorted elements.
template <typename T, typename DigitOf>
std::span<T> radix_passes(std::span<T> from, std::span<T> to, std::size_t passes,
                          std::size_t buckets, std::vector<std::uint32_t>& counts,
                          DigitOf digit_of) {
  counts.assign(passes * buckets, 0);  // small: cleared each time
  for (const T& element : from)
    for (std::size_t p = 0; p < passes; ++p) ++counts[p * buckets + digit_of(element, p)];
  for (std::size_t p = 0; p < passes; ++p) {
    std::uint32_t* count = counts.data() + p * buckets;
    std::uint32_t sum = 0;
    for (std::size_t c = 0; c < buckets; ++c) sum += std::exchange(count[c], sum);
    for (const T& element : from) to[count[digit_of(element, p)]++] = element;
    std::swap(from, to);
  }
  return from;
}

class KeySorter {
 public:
  // Sorts the first `count` items of `memory`; its other buffers are grown when needed.
  KeySorter(const char* keys, std::size_t length, std::size_t count, SortMemory& memory)
      : keys_(keys), length_(length), count_(count), memory_(memory), counts_(memory.counts) {}

  // Sorts items that agree on their keys' first `offset` bytes, leaving ties in their
  // incoming order, which is position order.
  void sort(std::span<Item> items, std::size_t offset) {
    const std::uint64_t varying = load_words(items, offset);
    if (varying != 0) {
      if (items.size() < radix_threshold) {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
          return a.word != b.word ? a.word < b.word : a.at < b.at;
        });
      } else {
        radix_sort(items, varying);
      }
    }
    if (offset + 8 >= length_) return;
    if (varying == 0) return sort(items, offset + 8);  // one run: they all tie so far
    for (std::size_t first = 0; first < items.size();) {
      std::size_t last = first + 1;
      while (last < items.size() && items[last].word == items[first].word) ++last;
      if (last - first > 1) sort(items.subspan(first, last - first), offset + 8);
      first = last;
    }
  }

 private:
  // Loads each item's word at `offset`; returns the bits in which some words differ.
  std::uint64_t load_words(std::span<Item> items, std::size_t offset) const {
    const std::size_t take = std::min<std::size_t>(8, length_ - offset);
    std::uint64_t varying = 0;
    // Past the first level the items' keys lie all over the buffer: fetched a few ahead.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      if (i + ahead < items.size())
        __builtin_prefetch(keys_ + std::size_t{items[i + ahead].at} * length_ + offset);
      const char* k = keys_ + std::size_t{item.at} * length_ + offset;
      std::uint64_t w = 0;
      std::memcpy(&w, k, take);
      if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
      item.word = w;
      varying |= w ^ items.front().word;
    }
    return varying;
  }

  // A stable least-significant-digit-first sort on the words, where only the bits in which
  // the words differ decide (a common prefix or padding costs nothing). Many items have those
  // bits packed together first, in their order of significance, so that a few passes of wide
  // digits cover them (keys of digits and blanks differ in a few bits of many bytes); fewer
  // take a pass per differing byte, which needs smaller counts.
  void radix_sort(std::span<Item> items, std::uint64_t varying) {
    std::size_t varying_bytes = 0;
    for (unsigned b = 0; b < 8; ++b)
      if ((varying >> (8 * b)) & 0xFF) ++varying_bytes;
    const auto bits = static_cast<unsigned>(std::popcount(varying));
    const std::size_t packed_passes = (bits + max_digit_bits - 1) / max_digit_bits;
    std::array<Digit, 8> digits{};
    std::size_t passes = 0;
    if (items.size() >= packing_threshold && packed_passes < varying_bytes) {
      pack(items, varying);
      const auto width = static_cast<unsigned>((bits + packed_passes - 1) / packed_passes);
      const auto place_bits = static_cast<unsigned>(std::bit_width(count_ - 1));
      if (bits + place_bits <= 64) return sort_packed(items, bits, width, place_bits);
      for (unsigned shift = 0; shift < bits; shift += width) digits[passes++] = {shift, width};
    } else {
      for (unsigned b = 0; b < 8; ++b)
        if ((varying >> (8 * b)) & 0xFF) digits[passes++] = {8 * b, 8};
    }
    std::size_t buckets = 0;
    for (std::size_t p = 0; p < passes; ++p)
      buckets = std::max<std::size_t>(buckets, std::size_t{1} << digits[p].width);
    if (memory_.spare.size() < count_) memory_.spare.resize(count_);
    const std::span<Item> sorted =
        radix_passes(items, std::span<Item>(memory_.spare.data(), items.size()), passes, buckets,
                     counts_, [&](const Item& item, std::size_t p) {
                       const Digit& d = digits[p];
                       return static_cast<std::size_t>((item.word >> d.shift) &
                                                       ((std::uint64_t{1} << d.width) - 1));
                     });
    if (sorted.data() != items.data()) std::copy(sorted.begin(), sorted.end(), items.begin());
  }

  // The radix sort on packed words that leave room for an item's position below them: the
  // passes move eight bytes an item rather than sixteen. Ties come in position order and
  // keep it.
  void sort_packed(std::span<Item> items, unsigned bits, unsigned width, unsigned place_bits) {
    const std::size_t n = items.size();
    if (memory_.words.size() < count_) memory_.words.resize(count_);
    if (memory_.spare_words.size() < count_) memory_.spare_words.resize(count_);
    const std::span<std::uint64_t> words(memory_.words.data(), n);
    for (std::size_t i = 0; i < n; ++i) words[i] = items[i].word << place_bits | items[i].at;
    const std::size_t buckets = std::size_t{1} << width;
    const std::span<const std::uint64_t> sorted = radix_passes(
        words, std::span<std::uint64_t>(memory_.spare_words.data(), n), (bits + width - 1) / width,
        buckets, counts_, [&](std::uint64_t w, std::size_t p) {
          return static_cast<std::size_t>((w >> (place_bits + p * width)) & (buckets - 1));
        });
    const std::uint64_t place_mask = (std::uint64_t{1} << place_bits) - 1;
    for (std::size_t i = 0; i < n; ++i)
      items[i] = {sorted[i] >> place_bits, static_cast<std::uint32_t>(sorted[i] & place_mask)};
  }

  struct Digit {
    unsigned shift = 0, width = 0;
  };
  // Wider digits would need counts that no longer stay in the nearest caches.
  static constexpr unsigned max_digit_bits = 11;
  // Below this many items, building the packing tables and wide counts costs more than the
  // passes it saves.
  static constexpr std::size_t packing_threshold = 4096;

  // Replaces each word by its varying bits packed together from the lowest: the words keep
  // their order and their ties, since every other bit is the same in all of them.
  static void pack(std::span<Item> items, std::uint64_t varying) {
    struct Table {
      unsigned shift;  // of the byte in the word
      std::array<std::uint64_t, 256> packed;
    };
    std::array<Table, 8> tables;
    std::size_t count = 0;
    unsigned below = 0;  // varying bits below the byte
    for (unsigned b = 0; b < 8; ++b) {
      const auto mask = static_cast<unsigned>((varying >> (8 * b)) & 0xFF);
      if (mask == 0) continue;
      Table& table = tables[count++];
      table.shift = 8 * b;
      for (unsigned v = 0; v < 256; ++v) {
        std::uint64_t out = 0;
        unsigned at = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
          if (!((mask >> bit) & 1)) continue;
          out |= std::uint64_t{(v >> bit) & 1u} << at++;
        }
        table.packed[v] = out << below;
      }
      below += static_cast<unsigned>(std::popcount(mask));
    }
    for (Item& item : items) {
      std::uint64_t packed = 0;
      for (std::size_t t = 0; t < count; ++t)
        packed |= tables[t].packed[(item.word >> tables[t].shift) & 0xFF];
      item.word = packed;
    }
  }

  const char* keys_;
  std::size_t length_;
  std::size_t count_;
  SortMemory& memory_;
  std::vector<std::uint32_t>& counts_;
};

// Whether `a` sorts after `b`, eight bytes at a time.
bool after(const char* a, const char* b, std::size_t length) {
  std::size_t n = 0;
  for (; n + 8 <= length; n += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x == y) continue;
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    return x > y;
  }
  return std::memcmp(a + n, b + n, length - n) > 0;
}

bool in_order(const char* keys, std::size_t length, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i)
    if (after(keys + (i - 1) * length, keys + i * length, length)) return false;
  return true;
}

// The bytes every key shares with the first from its start (a common first word, padding).
std::size_t common_prefix(const char* keys, std::size_t length, std::size_t count) {
  std::size_t prefix = length;
  for (std::size_t i = 1; i < count && prefix > 0; ++i)
    prefix = detail::first_mismatch(keys, keys + i * length, prefix);
  return prefix;
}

}  // namespace

std::vector<std::uint32_t> sort_keys(const char* keys, std::size_t length, std::size_t count) {
  std::vector<std::uint32_t> order;
  SortMemory memory;
  sort_keys(keys, length, count, order, memory);
  return order;
}

void sort_keys(const char* keys, std::size_t length, std::size_t count,
               std::vector<std::uint32_t>& order, SortMemory& memory) {
  order.resize(count);
  std::iota(order.begin(), order.end(), 0u);
  // Rows are often written in the order of a tag's key (a running number): nothing to sort.
  if (length == 0 || in_order(keys, length, count)) return;
  // Grown, never shrunk: what an earlier sort left is written over.
  if (memory.items.size() < count) memory.items.resize(count);
  const std::span<Item> items(memory.items.data(), count);
  for (std::size_t i = 0; i < count; ++i) items[i].at = static_cast<std::uint32_t>(i);
  // Words from the first byte in which keys differ: the bytes before it decide nothing.
  KeySorter(keys, length, count, memory).sort(items, common_prefix(keys, length, count));
  for (std::size_t i = 0; i < count; ++i) order[i] = items[i].at;
}

}  // namespace xbase::cdx
