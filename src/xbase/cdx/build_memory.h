#pragma once
// The buffers that building a file's tags needs, kept by whoever builds table after table (a
// worker of an upgrade) and handed down to each build: the buffers only grow, so their pages
// are faulted in once, not again for every table and tag (the kernel clears every fresh page).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xbase::cdx {

// One tag's keys side by side, each of the tag's key length, and each key's record.
struct TagKeys {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
  std::vector<std::uint32_t> recnos;

  // Room for `rows` keys of `length` bytes, emptied.
  void reserve(std::uint32_t rows, std::size_t length) {
    const std::size_t need = std::size_t{rows} * length;
    if (need > capacity) {
      bytes = std::make_unique_for_overwrite<char[]>(need);
      capacity = need;
    }
    recnos.clear();
    recnos.reserve(rows);
  }
};

// What sorting a tag's keys works in (key_sort.h).
struct SortItem {
  std::uint64_t word;  // the key's bytes at the current offset, big-endian
  std::uint32_t at;
};
struct SortMemory {
  std::vector<SortItem> items, spare;
  std::vector<std::uint64_t> words, spare_words;  // a word and its item's place in one
  std::vector<std::uint32_t> counts;
};

struct BuildMemory {
  std::vector<TagKeys> keys;  // one for each tag built
  std::vector<std::uint32_t> order;
  SortMemory sort;
  std::string tree;  // the pages of a tag's tree as they are written
};

}  // namespace xbase::cdx
