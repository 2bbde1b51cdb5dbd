/*
 * Serves the nodes of an index file from two layers of memory: decoded nodes by page offset, and
 * below them raw runs of file bytes that spare the store a read per page. A look-up tries the last
 * node asked for, then the node cache, then the runs, then the store. Edited and new nodes wait in
 * the cache until flush encodes them, while release and write go to the store at once. Bytes
 * written to the store are also patched into the held runs, so a node decoded later from a run
 * agrees with the file.
 */
#include "xbase/cdx/pages.h"

#include "xbase/cdx/bytes.h"
#include "xbase/cdx/corrupt.h"

namespace xbase::cdx {

namespace {
// Nodes are read from the file a run of pages at a time (a tag's leaves lie side by side), and
// the runs kept until they come to this many bytes.
constexpr std::uint32_t run_bytes = 16 * 1024;
constexpr std::size_t runs_budget_bytes = 32 * 1024 * 1024;
}  // namespace

Pages::Pages(PageStore& store) : store_(store) {
  const std::uint64_t size = store.size();
  if (size > 0xFFFFFE00u) throw_corrupt("index file too large");
  // Rounded up, so a file that ends one byte into a page counts that page as whole and append
  // hands out aligned offsets.
  end_ = static_cast<std::uint32_t>((size + page_size - 1) / page_size * page_size);
}

// A cached page keeps the key length it was decoded with; asking for it with another length means
// two trees claim the page. The returned reference ends when release or drop_cache erases the
// entry.
Pages::Cached& Pages::load(std::uint32_t page, KeyShape shape) {
  // A walk or a look-up asks for the same node several times running.
  if (last_ != nullptr && last_page_ == page && last_->shape.length == shape.length) return *last_;
  if (page % page_size != 0 || page < header_size || page >= end_)
    throw_corrupt("node outside the file");
  auto found = cache_.find(page);
  if (found == cache_.end()) {
    Cached entry{decode_node(stored_page(page), page, shape, end_), shape};
    found = cache_.emplace(page, std::move(entry)).first;
  } else if (found->second.shape.length != shape.length) {
    throw_corrupt("page shared by two trees");
  }
  last_page_ = page;
  last_ = &found->second;
  return found->second;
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

// A free page holds in its first four bytes the offset of the next free one, as release writes it,
// so taking the head moves free_ on to that link.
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
  forget_last();
  return cache_.insert_or_assign(page, std::move(entry)).first->second.node;
}

std::string_view Pages::stored_page(std::uint32_t page) {
  const std::uint32_t run = page / run_bytes;
  // Page 20480 lies in run 1 at byte 4096, since 20480 - 16384 = 4096.
  const std::uint32_t at = page - run * run_bytes;
  auto found = runs_.find(run);
  // A run read when the file ended inside it, before it grew.
  if (found != runs_.end() && found->second.size() < at + page_size) {
    runs_bytes_ -= found->second.size();
    runs_.erase(found);
    found = runs_.end();
  }
  if (found == runs_.end()) {
    if (before_read_) before_read_();
    if (runs_bytes_ + run_bytes > runs_budget_bytes) forget_runs();
    const std::uint32_t start = run * run_bytes;
    found = runs_.emplace(run, store_.read(start, std::min(run_bytes, end_ - start))).first;
    runs_bytes_ += found->second.size();
  }
  if (found->second.size() < at + page_size) throw_corrupt("node outside the file");
  return std::string_view(found->second).substr(at, page_size);
}

void Pages::write_runs(std::uint64_t offset, std::string_view bytes) {
  if (bytes.empty()) return;
  const auto first = static_cast<std::uint32_t>(offset / run_bytes);
  const auto last = static_cast<std::uint32_t>((offset + bytes.size() - 1) / run_bytes);
  // A write may span runs: 1000 bytes at offset 16000 put 384 bytes at the end of run 0 and 616 at
  // the start of run 1.
  for (std::uint32_t run = first; run <= last; ++run) {
    const std::uint64_t start = std::uint64_t{run} * run_bytes;
    const std::uint64_t from = std::max<std::uint64_t>(start, offset);
    const std::uint64_t to = std::min<std::uint64_t>(start + run_bytes, offset + bytes.size());
    const std::string_view part = bytes.substr(from - offset, to - from);
    auto found = runs_.find(run);
    if (found == runs_.end()) {
      // A run written whole (a tag built in bulk) is kept as it is read back soon.
      if (!keep_written_ || from != start || to != start + run_bytes) continue;
      if (runs_bytes_ + run_bytes > runs_budget_bytes) forget_runs();
      runs_.emplace(run, std::string(part));
      runs_bytes_ += run_bytes;
      continue;
    }
    std::string& held = found->second;
    // Bytes past the end of a short run would leave a gap: the run is read again instead.
    if (from - start > held.size()) {
      runs_bytes_ -= held.size();
      runs_.erase(found);
      continue;
    }
    const std::size_t at = from - start;
    if (at + part.size() > held.size()) {
      runs_bytes_ += at + part.size() - held.size();
      held.resize(at + part.size());
    }
    held.replace(at, part.size(), part);
  }
}

void Pages::forget_runs() {
  runs_.clear();
  runs_bytes_ = 0;
}

// The page is linked in front of the old head on disk at once, but the new head lives in free_
// until the caller saves it in a header. An unsaved edit of the node is lost with its cache entry.
void Pages::release(std::uint32_t page) {
  forget_last();
  cache_.erase(page);
  ++dirty_;  // the free list moved
  std::string bytes(page_size, '\0');
  detail::put_le32(bytes, 0, free_);
  write_runs(page, bytes);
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
  write_runs(offset, bytes);
  store_.write(offset, bytes);
}

void Pages::flush() {
  for (auto& [page, entry] : cache_) {
    if (!entry.dirty) continue;
    const std::string bytes = encode_node(entry.node, entry.shape);
    write_runs(page, bytes);
    store_.write(page, bytes);
    entry.dirty = false;
  }
  // Pages handed out by append may not have been written yet, so the file is grown to cover them.
  if (store_.size() < end_) store_.truncate(end_);
  dirty_ = 0;
}

void Pages::drop_cache() {
  forget_last();
  forget_runs();
  cache_.clear();
  dirty_ = 0;
  end_ = static_cast<std::uint32_t>((store_.size() + page_size - 1) / page_size * page_size);
}

}  // namespace xbase::cdx
