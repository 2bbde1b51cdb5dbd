#pragma once
// Sorting a tag's keys for a build. Keys of one tag have one length and compare byte by byte,
// so they are sorted eight bytes at a time as big-endian integers (a radix sort on each
// word), going on to the next word only within runs that tie on the words so far. Keys of a
// tag often share long prefixes (padded numbers, a common first word), which a comparison
// sort would compare again and again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xbase/cdx/build_memory.h"

namespace xbase::cdx {

// Positions 0..count-1 of the keys stored back to back at `keys`, each `length` bytes, in
// (key, position) order: equal keys keep their order.
std::vector<std::uint32_t> sort_keys(const char* keys, std::size_t length, std::size_t count);
// The same into `order`, working in `memory`.
void sort_keys(const char* keys, std::size_t length, std::size_t count,
               std::vector<std::uint32_t>& order, SortMemory& memory);

}  // namespace xbase::cdx
