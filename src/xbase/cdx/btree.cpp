#include "xbase/cdx/btree.h"

#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "xbase/cdx/corrupt.h"

namespace xbase::cdx {

namespace {

// Deeper than any tree a 4 GB file can hold: a deeper walk means a cycle.
constexpr std::size_t max_depth = 48;

int compare_prefix(std::string_view key, std::string_view probe) {
  const int c = std::memcmp(key.data(), probe.data(), probe.size());
  return (c > 0) - (c < 0);
}

// Three-way order of a stored pair against a probe (see lower_bound).
int compare_pair(std::string_view key, std::uint32_t recno, std::string_view probe,
                 std::uint32_t probe_recno) {
  const int c = compare_prefix(key, probe);
  if (c != 0 || probe.size() < key.size()) return c;
  return (recno > probe_recno) - (recno < probe_recno);
}

}  // namespace

std::uint32_t BTree::create_empty(Pages& pages, KeyShape shape) {
  Node& root = pages.create(shape, true);
  root.root = true;
  return root.page;
}

namespace {

// `Sorted` gives size(), key(i) and recno(i) of the pairs in order.
// `block` holds the tree's pages as they are written; what it held before is written over.
template <typename Sorted>
std::uint32_t build_tree(Pages& pages, KeyShape shape, const Sorted& sorted, std::string& block) {
  if (sorted.size() == 0) return BTree::create_empty(pages, shape);

  // Leaves first, written as the keys come: as many keys as a page holds. The tree's pages
  // follow one another from the file's end, so every page's place is known as it is written.
  const std::uint32_t first_page = pages.end();
  const auto page_at = [&](std::size_t n) {
    return static_cast<std::uint32_t>(first_page + n * page_size);
  };
  block.clear();
  // Room for the leaves when keys hardly compress, so that the block seldom moves.
  block.reserve(sorted.size() * (shape.length + 8u) + page_size);
  std::vector<std::pair<std::string, std::uint32_t>> maxima;  // of the level just written
  LeafWriter writer(shape);
  const auto begin_leaf = [&] {
    block.resize(block.size() + page_size);
    writer.start(block.data() + block.size() - page_size);
  };
  begin_leaf();
  // Sorted keys lie all over their buffer: each is fetched a few keys ahead of its turn, its
  // end too, which the leaf writer reads first and which often lies in the next cache line.
  constexpr std::size_t ahead = 8;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i + ahead < sorted.size()) {
      const std::string_view key = sorted.key(i + ahead);
      __builtin_prefetch(key.data());
      __builtin_prefetch(key.data() + key.size() - 1);
    }
    if (writer.try_add(sorted.key(i), sorted.recno(i))) continue;
    const std::size_t n = maxima.size();
    maxima.emplace_back(std::string(sorted.key(i - 1)), sorted.recno(i - 1));
    writer.finish(false, n == 0 ? no_page : page_at(n - 1), page_at(n + 1));
    // The page may move as the block grows: the next leaf starts in the grown block.
    begin_leaf();
    writer.try_add(sorted.key(i), sorted.recno(i));
  }
  const std::size_t leaves = maxima.size() + 1;
  maxima.emplace_back(std::string(sorted.key(sorted.size() - 1)), sorted.recno(sorted.size() - 1));
  writer.finish(leaves == 1, leaves == 1 ? no_page : page_at(leaves - 2), no_page);

  // Then the interior levels, each holding the greatest pair of every node below.
  const std::size_t capacity = interior_capacity(shape);
  std::vector<std::size_t> level_sizes{leaves};
  while (level_sizes.back() > 1)
    level_sizes.push_back((level_sizes.back() + capacity - 1) / capacity);
  std::size_t total = 0;
  for (const std::size_t n : level_sizes) total += n;
  if (pages.append(static_cast<std::uint32_t>(total)) != first_page)
    throw std::logic_error("index pages appended elsewhere while a tree was built");
  block.reserve(total * page_size);
  const auto page_of = [&](std::size_t level_first, std::size_t i) {
    return page_at(level_first + i);
  };

  std::size_t below_first = 0;  // index of the level below's first page in the block
  std::size_t level_first = leaves;
  for (std::size_t level = 1; level < level_sizes.size(); ++level) {
    const std::size_t nodes = level_sizes[level];
    std::vector<std::pair<std::string, std::uint32_t>> upper;
    for (std::size_t n = 0; n < nodes; ++n) {
      Node interior;
      interior.leaf = false;
      interior.page = page_of(level_first, n);
      interior.root = level + 1 == level_sizes.size();
      interior.left = n == 0 ? no_page : page_of(level_first, n - 1);
      interior.right = n + 1 == nodes ? no_page : page_of(level_first, n + 1);
      const std::size_t from = n * capacity;
      const std::size_t to = std::min(maxima.size(), from + capacity);
      for (std::size_t i = from; i < to; ++i) {
        interior.keys.append(maxima[i].first);
        interior.recnos.push_back(maxima[i].second);
        interior.children.push_back(page_of(below_first, i));
      }
      block += encode_node(interior, shape);
      upper.push_back(maxima[to - 1]);
    }
    maxima = std::move(upper);
    below_first = level_first;
    level_first += nodes;
  }
  pages.write(first_page, block);
  return page_of(total - 1, 0);
}

struct EntryPairs {
  std::span<const Entry> entries;
  std::size_t size() const { return entries.size(); }
  std::string_view key(std::size_t i) const { return entries[i].key; }
  std::uint32_t recno(std::size_t i) const { return entries[i].recno; }
};

struct KeyPairs {
  const SortedKeys& sorted;
  std::size_t size() const { return sorted.order.size(); }
  std::string_view key(std::size_t i) const {
    return {sorted.keys + std::size_t{sorted.order[i]} * sorted.length, sorted.length};
  }
  std::uint32_t recno(std::size_t i) const { return sorted.recnos[sorted.order[i]]; }
};

// Keys of consecutive records (every row's, a tag without a filter): a key's record follows
// from its position, without a look-up all over the records.
struct ConsecutivePairs : KeyPairs {
  std::uint32_t first;
  std::uint32_t recno(std::size_t i) const { return first + sorted.order[i]; }
};

}  // namespace

std::uint32_t BTree::build(Pages& pages, KeyShape shape, std::span<const Entry> sorted) {
  std::string block;
  return build_tree(pages, shape, EntryPairs{sorted}, block);
}

std::uint32_t BTree::build(Pages& pages, KeyShape shape, const SortedKeys& sorted,
                           std::string& block) {
  const std::span<const std::uint32_t> recnos = sorted.recnos;
  if (!recnos.empty() && recnos.back() - recnos.front() == recnos.size() - 1)
    return build_tree(pages, shape, ConsecutivePairs{{sorted}, recnos.front()}, block);
  return build_tree(pages, shape, KeyPairs{sorted}, block);
}

BTree::Step BTree::descend(std::string_view probe, std::uint32_t recno, Bound bound,
                           std::vector<Step>* path) {
  const std::size_t length = shape_.length;
  const auto before = [&](const Node& n, std::size_t i) {
    const auto key = n.key(i, length);
    return bound == Bound::lower ? compare_pair(key, n.recnos[i], probe, recno) < 0
                                 : compare_prefix(key, probe) <= 0;
  };
  const auto search = [&](const Node& n) {
    std::size_t lo = 0, hi = n.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (before(n, mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };

  std::uint32_t page = root_;
  for (std::size_t depth = 0;; ++depth) {
    if (depth > max_depth) throw_corrupt("index tree too deep");
    const Node& n = node(page);
    const std::size_t i = search(n);
    if (n.leaf) {
      if (path) path->push_back({page, i});
      return {page, i};
    }
    const std::size_t child = std::min(i, n.size() - 1);
    if (path) path->push_back({page, child});
    page = n.children[child];
  }
}

std::vector<BTree::Step> BTree::descend(std::string_view probe, std::uint32_t recno, Bound bound) {
  std::vector<Step> path;
  descend(probe, recno, bound, &path);
  return path;
}

Position BTree::leaf_position(Step at) {
  const Node& leaf = node(at.page);
  if (at.index < leaf.size()) return {at.page, static_cast<std::uint32_t>(at.index)};
  if (leaf.empty()) return {};
  return next({at.page, static_cast<std::uint32_t>(leaf.size() - 1)});
}

Position BTree::lower_bound(std::string_view probe, std::uint32_t recno) {
  return leaf_position(descend(probe, recno, Bound::lower, nullptr));
}

Position BTree::lower_bound_near(std::string_view probe, Position near) {
  if (!near.valid()) return lower_bound(probe);
  const std::size_t length = shape_.length;
  // The first key of `leaf` not below the probe, when the leaf holds it.
  const auto within = [&](std::uint32_t page, const Node& leaf) -> Position {
    if (!leaf.leaf || leaf.empty()) return {};
    const auto below = [&](std::size_t i) {
      return compare_prefix(leaf.key(i, length), probe) < 0;
    };
    if (below(leaf.size() - 1)) return {};
    std::size_t lo = 0, hi = leaf.size() - 1;
    if (!below(0)) return {page, 0};
    while (lo + 1 < hi) {
      const std::size_t mid = (lo + hi) / 2;
      (below(mid) ? lo : hi) = mid;
    }
    return {page, static_cast<std::uint32_t>(hi)};
  };
  const Node& leaf = node(near.page);
  if (leaf.leaf && !leaf.empty() && compare_prefix(leaf.key(0, length), probe) < 0) {
    if (const Position at = within(near.page, leaf); at.valid()) return at;
    // Every key here is below the probe: the answer starts the next leaf, or lies in it.
    if (leaf.right != no_page) {
      const std::uint32_t right = leaf.right;
      if (const Position at = within(right, node(right)); at.valid()) return at;
    }
  }
  return lower_bound(probe);
}

Position BTree::upper_bound(std::string_view probe) {
  return leaf_position(descend(probe, 0, Bound::upper, nullptr));
}

Position BTree::find(std::string_view key, std::uint32_t recno) {
  const Position at = lower_bound(key, recno);
  if (at.valid() && this->recno(at) == recno && this->key(at) == key) return at;
  return {};
}

std::uint32_t BTree::edge(bool leftmost) {
  std::uint32_t page = root_;
  for (std::size_t depth = 0;; ++depth) {
    if (depth > max_depth) throw_corrupt("index tree too deep");
    const Node& n = node(page);
    if (n.leaf) return page;
    page = leftmost ? n.children.front() : n.children.back();
  }
}

Position BTree::first() {
  const std::uint32_t page = edge(true);
  if (!node(page).empty()) return {page, 0};
  return {};
}

Position BTree::last() {
  const std::uint32_t page = edge(false);
  const Node& leaf = node(page);
  if (!leaf.empty()) return {page, static_cast<std::uint32_t>(leaf.size() - 1)};
  return {};
}

Position BTree::next(Position at) {
  const Node* n = &node(at.page);
  if (at.index + 1 < n->size()) return {at.page, at.index + 1};
  const std::uint32_t limit = pages_->end() / page_size;
  for (std::uint32_t hops = 0, from = at.page; n->right != no_page; ++hops) {
    if (hops > limit) throw_corrupt("leaf chain loops");
    const std::uint32_t page = n->right;
    n = &node(page);
    if (!n->leaf || n->left != from) throw_corrupt("leaf chain broken");
    from = page;
    if (!n->empty()) return {page, 0};
  }
  return {};
}

Position BTree::previous(Position at) {
  const Node* n = &node(at.page);
  if (at.index > 0) return {at.page, at.index - 1};
  const std::uint32_t limit = pages_->end() / page_size;
  for (std::uint32_t hops = 0, from = at.page; n->left != no_page; ++hops) {
    if (hops > limit) throw_corrupt("leaf chain loops");
    const std::uint32_t page = n->left;
    n = &node(page);
    if (!n->leaf || n->right != from) throw_corrupt("leaf chain broken");
    from = page;
    if (!n->empty()) return {page, static_cast<std::uint32_t>(n->size() - 1)};
  }
  return {};
}

std::string_view BTree::key(Position at) {
  const Node& n = node(at.page);
  if (at.index >= n.size()) throw std::out_of_range("index position past its node");
  return n.key(at.index, shape_.length);
}

std::uint32_t BTree::recno(Position at) {
  const Node& n = node(at.page);
  if (at.index >= n.size()) throw std::out_of_range("index position past its node");
  return n.recnos[at.index];
}

void BTree::insert(std::string_view key, std::uint32_t recno) {
  if (key.size() != shape_.length) throw std::invalid_argument("index key of the wrong length");
  auto path = descend(key, recno, Bound::lower);
  const Step& at = path.back();
  {
    const Node& leaf = node(at.page);
    if (at.index < leaf.size() && leaf.recnos[at.index] == recno &&
        leaf.key(at.index, shape_.length) == key)
      return;
  }
  edit(at.page).insert(at.index, key, recno, 0);
  repair_upwards(path, path.size() - 1);
}

bool BTree::erase(std::string_view key, std::uint32_t recno) {
  if (key.size() != shape_.length) return false;
  auto path = descend(key, recno, Bound::lower);
  const Step at = path.back();
  {
    const Node& leaf = node(at.page);
    if (at.index >= leaf.size() || leaf.recnos[at.index] != recno ||
        leaf.key(at.index, shape_.length) != key)
      return false;
  }
  Node& leaf = edit(at.page);
  const bool was_last = at.index + 1 == leaf.size();
  leaf.erase(at.index, shape_.length);
  if (path.size() > 1) {
    if (leaf.empty())
      remove_child(path, path.size() - 1);
    else if (was_last)
      repair_upwards(path, path.size() - 1);
  }
  collapse_root();
  return true;
}

std::vector<Node*> BTree::split(Node& n) {
  const std::size_t length = shape_.length;
  std::size_t mid = n.size() / 2;
  if (n.leaf) {
    // Split by bytes, then nudge until both halves fit.
    const std::size_t half = leaf_bytes(n, shape_) / 2;
    LeafMeter meter(shape_);
    std::size_t i = 0;
    for (; i + 1 < n.size(); ++i) {
      if (i > 0 && meter.with(n.key(i, length), n.recnos[i]) > half) break;
      meter.add(n.key(i, length), n.recnos[i]);
    }
    mid = std::max<std::size_t>(1, i);
  }
  const auto slice = [&](std::size_t from, std::size_t to) {
    Node part;
    part.leaf = n.leaf;
    part.keys = n.keys.substr(from * length, (to - from) * length);
    part.recnos.assign(n.recnos.begin() + static_cast<std::ptrdiff_t>(from),
                       n.recnos.begin() + static_cast<std::ptrdiff_t>(to));
    if (!n.leaf)
      part.children.assign(n.children.begin() + static_cast<std::ptrdiff_t>(from),
                           n.children.begin() + static_cast<std::ptrdiff_t>(to));
    return part;
  };
  for (std::size_t tries = 0; tries < n.size(); ++tries) {
    const bool left_fits = fits(slice(0, mid), shape_);
    const bool right_fits = fits(slice(mid, n.size()), shape_);
    if (left_fits && right_fits) break;
    if (!left_fits && mid > 1)
      --mid;
    else if (!right_fits && mid + 1 < n.size())
      ++mid;
    else
      throw std::logic_error("index node cannot be split");
  }

  Node right_part = slice(mid, n.size());
  Node& right = pages_->create(shape_, n.leaf);
  right.keys = std::move(right_part.keys);
  right.recnos = std::move(right_part.recnos);
  right.children = std::move(right_part.children);
  n.keys.resize(mid * length);
  n.recnos.resize(mid);
  if (!n.leaf) n.children.resize(mid);
  right.left = n.page;
  right.right = n.right;
  if (n.right != no_page) edit(n.right).left = right.page;
  n.right = right.page;
  return {&n, &right};
}

void BTree::repair_upwards(std::vector<Step>& path, std::size_t level) {
  const std::size_t length = shape_.length;
  for (;;) {
    Node& n = edit(path[level].page);
    std::vector<Node*> parts = fits(n, shape_) ? std::vector<Node*>{&n} : split(n);
    if (level == 0) {
      if (parts.size() == 1) return;
      Node& root = pages_->create(shape_, false);
      root.root = true;
      for (Node* p : parts) {
        p->root = false;
        root.insert(root.size(), p->key(p->size() - 1, length), p->recnos.back(), p->page);
      }
      root_ = root.page;
      return;
    }
    Node& parent = edit(path[level - 1].page);
    const std::size_t child = path[level - 1].index;
    const bool was_last = child + 1 == parent.size();
    parent.set(child, parts[0]->key(parts[0]->size() - 1, length), parts[0]->recnos.back(), length);
    for (std::size_t j = 1; j < parts.size(); ++j) {
      Node* p = parts[j];
      parent.insert(child + j, p->key(p->size() - 1, length), p->recnos.back(), p->page);
    }
    if (parts.size() == 1 && !was_last) return;
    --level;
  }
}

void BTree::remove_child(std::vector<Step>& path, std::size_t level) {
  for (;;) {
    const Node& gone = node(path[level].page);
    const std::uint32_t left = gone.left, right = gone.right, page = gone.page;
    if (left != no_page) edit(left).right = right;
    if (right != no_page) edit(right).left = left;
    pages_->release(page);

    Node& parent = edit(path[level - 1].page);
    const std::size_t child = path[level - 1].index;
    const bool was_last = child + 1 == parent.size();
    parent.erase(child, shape_.length);
    if (!parent.empty()) {
      if (was_last && level - 1 > 0) repair_upwards(path, level - 1);
      return;
    }
    if (level - 1 == 0) {  // the root lost its last child: an empty tree
      parent.leaf = true;
      parent.children.clear();
      return;
    }
    --level;
  }
}

void BTree::collapse_root() {
  for (;;) {
    const Node& root = node(root_);
    if (root.leaf || root.size() != 1) return;
    const std::uint32_t child = root.children.front();
    const std::uint32_t old = root_;
    Node& next = edit(child);
    next.root = true;
    next.left = next.right = no_page;
    root_ = child;
    pages_->release(old);
  }
}

void BTree::release_all() {
  std::vector<std::uint32_t> todo{root_};
  std::unordered_set<std::uint32_t> seen;
  while (!todo.empty()) {
    const std::uint32_t page = todo.back();
    todo.pop_back();
    if (!seen.insert(page).second) throw_corrupt("index tree shares a page");
    const Node& n = node(page);
    if (!n.leaf) todo.insert(todo.end(), n.children.begin(), n.children.end());
  }
  for (const std::uint32_t page : seen) pages_->release(page);
}

std::vector<std::pair<std::string, std::uint32_t>> BTree::entries() {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  std::unordered_set<std::uint32_t> seen;
  std::size_t leaf_depth = 0;
  bool leaf_seen = false;
  struct Link {
    std::uint32_t page, left, right;
  };
  std::vector<Link> leaves;  // in key order, for checking the leaf chain
  const std::size_t length = shape_.length;
  // Appends the subtree's pairs to `out`; the caller checks that its key names the last one.
  auto walk = [&](auto& self, std::uint32_t page, std::size_t depth) -> void {
    if (depth > max_depth || !seen.insert(page).second) throw_corrupt("index tree loops");
    const Node& n = node(page);
    if ((depth == 0) != n.root) throw_corrupt("root flag out of place");
    if (n.leaf) {
      if (leaf_seen && depth != leaf_depth) throw_corrupt("leaves at different depths");
      leaf_seen = true;
      leaf_depth = depth;
      if (n.empty() && depth > 0) throw_corrupt("empty leaf below the root");
      leaves.push_back({page, n.left, n.right});
      for (std::size_t i = 0; i < n.size(); ++i) {
        if (!out.empty()) {
          const int order = n.key(i, length).compare(out.back().first);
          if (order < 0 || (order == 0 && n.recnos[i] <= out.back().second))
            throw_corrupt("index keys out of order");
        }
        out.emplace_back(std::string(n.key(i, length)), n.recnos[i]);
      }
      return;
    }
    // Loading the children may touch other cached nodes: keep this node's fields apart.
    const std::vector<std::uint32_t> children = n.children;
    const std::string keys = n.keys;
    const std::vector<std::uint32_t> recnos = n.recnos;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::size_t before = out.size();
      self(self, children[i], depth + 1);
      if (out.size() == before || out.back().second != recnos[i] ||
          out.back().first != std::string_view(keys).substr(i * length, length))
        throw_corrupt("interior key does not match its child");
    }
  };
  walk(walk, root_, 0);
  // Walks go from leaf to leaf: the chain must link the leaves in the order of their keys.
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const std::uint32_t left = i == 0 ? no_page : leaves[i - 1].page;
    const std::uint32_t right = i + 1 == leaves.size() ? no_page : leaves[i + 1].page;
    if (leaves[i].left != left || leaves[i].right != right)
      throw_corrupt("leaf chain out of order");
  }
  return out;
}

}  // namespace xbase::cdx
