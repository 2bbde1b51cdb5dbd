#pragma once
// One B-tree of an index file (a tag, or the tag directory) over (key, record number) pairs,
// kept in (key, record) order. Interior keys are the greatest pair below their child, as the
// file layout has it. Keys are fixed-length byte strings, compared byte by byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/pages.h"

namespace xbase::cdx {

struct Entry {
  std::string_view key;
  std::uint32_t recno = 0;
};

// Pairs in (key, record) order as a build finds them: keys back to back where they were made,
// `order` the positions of the keys in sorted order, `recnos` each position's record (rising:
// keys are made in record order).
struct SortedKeys {
  const char* keys = nullptr;
  std::size_t length = 0;
  std::span<const std::uint32_t> order;
  std::span<const std::uint32_t> recnos;
};

// A place in the tree's leaf level; page == no_page is past either end.
struct Position {
  std::uint32_t page = no_page;
  std::uint32_t index = 0;
  bool valid() const { return page != no_page; }
  friend bool operator==(const Position&, const Position&) = default;
};

class BTree {
 public:
  BTree(Pages& pages, KeyShape shape, std::uint32_t root)
      : pages_(&pages), shape_(shape), root_(root) {}

  // Writes the sorted entries as a fresh tree at the end of the file; returns its root.
  static std::uint32_t build(Pages& pages, KeyShape shape, std::span<const Entry> sorted);
  // The same, writing the pages in `block` first (a buffer kept from build to build).
  static std::uint32_t build(Pages& pages, KeyShape shape, const SortedKeys& sorted,
                             std::string& block);
  // A tree with one empty root leaf.
  static std::uint32_t create_empty(Pages& pages, KeyShape shape);

  std::uint32_t root() const { return root_; }
  KeyShape shape() const { return shape_; }

  // The key must have the shape's length. Inserting a pair that is present changes nothing.
  void insert(std::string_view key, std::uint32_t recno);
  bool erase(std::string_view key, std::uint32_t recno);
  // Every page of the tree back to the free list.
  void release_all();

  // First pair whose key, cut to the probe's length, is not below the probe; with a
  // full-length probe, pairs of an equal key also compare by record number.
  Position lower_bound(std::string_view probe, std::uint32_t recno = 0);
  // The same as lower_bound(probe), looking first in the leaf of `near` (a position of this
  // tree) and the one after it: look-ups one after another often land there.
  Position lower_bound_near(std::string_view probe, Position near);
  // First pair whose key, cut to the probe's length, is above the probe.
  Position upper_bound(std::string_view probe);
  Position find(std::string_view key, std::uint32_t recno);
  Position first();
  Position last();
  Position next(Position at);
  Position previous(Position at);

  std::string_view key(Position at);
  std::uint32_t recno(Position at);

  // Every pair in order, checking the tree's shape on the way; throws Error(index_mismatch).
  std::vector<std::pair<std::string, std::uint32_t>> entries();

 private:
  struct Step {
    std::uint32_t page;
    std::size_t index;  // child taken (interior) or key position (leaf)
  };
  enum class Bound { lower, upper };
  const Node& node(std::uint32_t page) { return pages_->node(page, shape_); }
  Node& edit(std::uint32_t page) { return pages_->edit(page, shape_); }
  // The leaf step for the probe, with the steps from the root in `path` when one is given.
  Step descend(std::string_view probe, std::uint32_t recno, Bound bound, std::vector<Step>* path);
  std::vector<Step> descend(std::string_view probe, std::uint32_t recno, Bound bound);
  Position leaf_position(Step at);
  void repair_upwards(std::vector<Step>& path, std::size_t level);
  void remove_child(std::vector<Step>& path, std::size_t level);
  void collapse_root();
  std::vector<Node*> split(Node& node);
  std::uint32_t edge(bool leftmost);

  Pages* pages_;
  KeyShape shape_;
  std::uint32_t root_;
};

}  // namespace xbase::cdx
