#pragma once
// The pages of one index file: decoded nodes cached and written back on flush, pages handed
// out from the free list or the end of the file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/cdx/node.h"
#include "xbase/cdx/page_store.h"

namespace xbase::cdx {

class Pages {
 public:
  explicit Pages(PageStore& store);

  PageStore& store() { return store_; }
  std::uint32_t end() const { return end_; }

  const Node& node(std::uint32_t page, KeyShape shape);
  Node& edit(std::uint32_t page, KeyShape shape);
  // A fresh node on a page of its own, to be written on flush.
  Node& create(KeyShape shape, bool leaf);
  void release(std::uint32_t page);

  // `count` consecutive pages at the end of the file (headers and bulk builds).
  std::uint32_t append(std::uint32_t count);
  std::string read(std::uint32_t offset, std::size_t length) const;
  void write(std::uint32_t offset, std::string_view bytes);

  // Whether pages written whole in bulk are kept as they are read back soon (the default).
  void set_keep_written(bool keep) { keep_written_ = keep; }

  std::uint32_t free_list() const { return free_; }
  void set_free_list(std::uint32_t head) { free_ = head; }
  // Whether some node changed since the last flush.
  bool dirty() const { return dirty_ > 0; }
  // Writes every changed node. The caller writes its headers.
  void flush();
  // Forgets what was read, for a file that another process may have changed.
  void drop_cache();
  // Called before a node is read from the store (never for the nodes held); empty: none.
  void set_before_read(std::function<void()> hook) { before_read_ = std::move(hook); }

 private:
  struct Cached {
    Node node;
    KeyShape shape;
    bool dirty = false;
  };
  Cached& load(std::uint32_t page, KeyShape shape);
  std::uint32_t take_page();
  void forget_last() { last_ = nullptr; }
  // A page's bytes as the file holds them, through the runs of pages read.
  std::string_view stored_page(std::uint32_t page);
  // Puts bytes written at `offset` into the runs held (and keeps runs written whole).
  void write_runs(std::uint64_t offset, std::string_view bytes);
  void forget_runs();

  PageStore& store_;
  std::uint32_t end_ = 0;
  std::uint32_t free_ = no_page;
  std::size_t dirty_ = 0;  // changes since the last flush
  std::unordered_map<std::uint32_t, Cached> cache_;
  // The node last asked for (entries of the map stay where they are until erased).
  std::uint32_t last_page_ = no_page;
  Cached* last_ = nullptr;
  std::function<void()> before_read_;
  std::unordered_map<std::uint32_t, std::string> runs_;  // by offset / run length
  std::size_t runs_bytes_ = 0;
  bool keep_written_ = true;
};

}  // namespace xbase::cdx
