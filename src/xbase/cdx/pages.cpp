#include "xbase/cdx/pages.h"

#include "xbase/cdx/bytes.h"
#include "xbase/cdx/corrupt.h"

namespace xbase::cdx {

Pages::Pages(PageStore& store) : store_(store) {
  const std::uint64_t size = store.size();
  if (size > 0xFFFFFE00u) throw_corrupt("index file too large");
  end_ = static_cast<std::uint32_t>((size + page_size - 1) / page_size * page_size);
}

Pages::Cached& Pages::load(std::uint32_t page, KeyShape shape) {
  if (page % page_size != 0 || page < header_size || page >= end_)
    throw_corrupt("node outside the file");
  auto found = cache_.find(page);
  if (found != cache_.end()) {
    if (found->second.shape.length != shape.length) throw_corrupt("page shared by two trees");
    return found->second;
  }
  if (before_read_) before_read_();
  Cached entry{decode_node(store_.read(page, page_size), page, shape, end_), shape};
  return cache_.emplace(page, std::move(entry)).first->second;
}

const Node& Pages::node(std::uint32_t page, KeyShape shape) {
  return load(page, shape).node;
}

Node& Pages::edit(std::uint32_t page, KeyShape shape) {
  Cached& entry = load(page, shape);
  entry.dirty = true;
  ++dirty_;
  return entry.node;
}

std::uint32_t Pages::take_page() {
  if (free_ == no_page) return append(1);
  const std::uint32_t page = free_;
  if (page % page_size != 0 || page < header_size || page >= end_)
    throw_corrupt("free list outside the file");
  free_ = detail::get_le32(store_.read(page, 4), 0);
  return page;
}

Node& Pages::create(KeyShape shape, bool leaf) {
  const std::uint32_t page = take_page();
  Cached entry;
  entry.node.page = page;
  entry.node.leaf = leaf;
  entry.shape = shape;
  entry.dirty = true;
  ++dirty_;
  return cache_.insert_or_assign(page, std::move(entry)).first->second.node;
}

void Pages::release(std::uint32_t page) {
  cache_.erase(page);
  ++dirty_;  // the free list moved
  std::string bytes(page_size, '\0');
  detail::put_le32(bytes, 0, free_);
  store_.write(page, bytes);
  free_ = page;
}

std::uint32_t Pages::append(std::uint32_t count) {
  const std::uint32_t first = end_;
  end_ += count * page_size;
  return first;
}

std::string Pages::read(std::uint32_t offset, std::size_t length) const {
  return store_.read(offset, length);
}

void Pages::write(std::uint32_t offset, std::string_view bytes) {
  store_.write(offset, bytes);
}

void Pages::flush() {
  for (auto& [page, entry] : cache_) {
    if (!entry.dirty) continue;
    store_.write(page, encode_node(entry.node, entry.shape));
    entry.dirty = false;
  }
  if (store_.size() < end_) store_.truncate(end_);
  dirty_ = 0;
}

void Pages::drop_cache() {
  cache_.clear();
  dirty_ = 0;
  end_ = static_cast<std::uint32_t>((store_.size() + page_size - 1) / page_size * page_size);
}

}  // namespace xbase::cdx
