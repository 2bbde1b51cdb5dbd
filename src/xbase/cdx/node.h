#pragma once
// One decoded index node: its keys at full length, their record numbers and, for interior
// nodes, the child pages. Decoding checks every field read from disk.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/bytes.h"
#include "xbase/cdx/layout.h"

namespace xbase::cdx {

// How a tree's keys look: their length and the byte that leaves drop from their ends.
struct KeyShape {
  std::uint16_t length = 0;
  char blank = ' ';
};

struct Node {
  std::uint32_t page = no_page;
  bool leaf = true;
  bool root = false;
  std::uint32_t left = no_page;
  std::uint32_t right = no_page;
  std::string keys;  // size() keys of the shape's length, back to back
  std::vector<std::uint32_t> recnos;
  std::vector<std::uint32_t> children;  // interior nodes only

  std::size_t size() const { return recnos.size(); }
  bool empty() const { return recnos.empty(); }
  std::string_view key(std::size_t i, std::size_t length) const {
    return std::string_view(keys).substr(i * length, length);
  }
  void insert(std::size_t at, std::string_view key, std::uint32_t recno, std::uint32_t child);
  void erase(std::size_t at, std::size_t length);
  void set(std::size_t at, std::string_view key, std::uint32_t recno, std::size_t length);
};

// Bytes a leaf needs for its entries and compressed keys; page_size or less fits.
std::size_t leaf_bytes(const Node& leaf, KeyShape shape);
std::size_t interior_capacity(KeyShape shape);
bool fits(const Node& node, KeyShape shape);

// Throws Error(index_mismatch) for anything a sound page could not hold. `file_size` bounds
// the child pages an interior node may name.
Node decode_node(std::string_view page, std::uint32_t offset, KeyShape shape,
                 std::uint32_t file_size);
// A page of page_size bytes; the node must fit.
std::string encode_node(const Node& node, KeyShape shape);

// Leaf size grown one key at a time, for filling leaves while building.
class LeafMeter {
 public:
  explicit LeafMeter(KeyShape shape);
  // Bytes the leaf would need with this key appended.
  std::size_t with(std::string_view key, std::uint32_t recno) const;
  void add(std::string_view key, std::uint32_t recno);
  // Appends the key when the leaf still fits a page; false (and nothing added) otherwise.
  bool try_add(std::string_view key, std::uint32_t recno);
  void reset();

 private:
  struct Cost {
    std::size_t bytes, stored, trailing;
  };
  Cost cost(std::string_view key, std::uint32_t recno) const;
  void take(std::string_view key, std::uint32_t recno, const Cost& cost);

  KeyShape shape_;
  std::size_t count_ = 0;
  std::size_t key_bytes_ = 0;
  std::uint32_t max_recno_ = 0;
  std::string_view previous_;  // the caller keeps the keys alive while it measures
  std::string previous_copy_;
  std::size_t previous_trailing_ = 0;
};

// Writes leaf pages one key at a time, straight from sorted keys: each key's compression is
// worked out once, and the page takes keys for as long as they fit.
class LeafWriter {
 public:
  explicit LeafWriter(KeyShape shape);
  // Starts a leaf in `page` (page_size bytes, which this clears).
  void start(char* page);
  // Adds the key when the leaf still fits the page; false (and nothing added) otherwise. The
  // caller keeps the keys alive until finish().
  bool try_add(std::string_view key, std::uint32_t recno);
  // Writes the entries and the node's header.
  void finish(bool root, std::uint32_t left, std::uint32_t right);
  std::size_t size() const { return count_; }

 private:
  struct Packed {
    std::uint32_t recno;
    std::uint8_t duplicate, trailing;
  };
  KeyShape shape_;
  char* page_ = nullptr;
  std::size_t count_ = 0;
  std::size_t key_end_ = page_size;  // keys are packed from the page's end backwards
  std::uint32_t max_recno_ = 0;
  std::size_t entry_bytes_ = 0;  // of the entries, for the greatest record so far
  std::string_view previous_;
  std::size_t previous_trailing_ = 0;
  std::array<Packed, page_size> entries_{};  // a leaf holds fewer keys than it has bytes
};

namespace detail {
struct EntryBits {
  unsigned recno = 0, duplicate = 0, trailing = 0, bytes = 0;
};
EntryBits entry_bits(std::uint32_t max_recno, std::size_t key_length);

inline std::uint64_t word_at(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The last differing byte of two words read from memory, by its distance from their end.
inline std::size_t last_differing_byte(std::uint64_t differ) {
  return static_cast<std::size_t>(std::endian::native == std::endian::little
                                      ? std::countl_zero(differ) / 8
                                      : std::countr_zero(differ) / 8);
}

// Runs over every key of a leaf, so it compares eight bytes at a time where it can.
inline std::size_t trailing_blanks(std::string_view key, char blank) {
  const std::uint64_t blanks = 0x0101010101010101ull * static_cast<unsigned char>(blank);
  const std::size_t size = key.size();
  std::size_t n = 0;
  for (; size - n >= 8; n += 8) {
    const std::uint64_t differ = word_at(key.data() + size - n - 8) ^ blanks;
    if (differ != 0) return n + last_differing_byte(differ);
  }
  while (n < size && key[size - 1 - n] == blank) ++n;
  return n;
}

// Leading bytes a key may take over from the one before it: never from the part the previous
// key dropped as trailing blanks, so that readers that rebuild keys with other fill bytes agree.
inline std::size_t duplicate_bytes(std::string_view previous, std::size_t previous_trailing,
                                   std::string_view key, std::size_t trailing) {
  return first_mismatch(previous.data(), key.data(),
                        std::min(previous.size() - previous_trailing, key.size() - trailing));
}
}  // namespace detail

}  // namespace xbase::cdx
