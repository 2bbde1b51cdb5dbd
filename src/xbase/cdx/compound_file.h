#pragma once
// A compound index file: the tag directory and one B-tree per tag, with each tag's
// description (key and FOR expressions, order, type, collation) in its header.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/btree.h"
#include "xbase/cdx/collation.h"
#include "xbase/cdx/key.h"
#include "xbase/cdx/page_store.h"
#include "xbase/cdx/pages.h"

namespace xbase::cdx {

enum class TagType : std::uint8_t { regular, unique, candidate };

// Thrown by a checked read when the file changed under the nodes held; not an error.
struct SnapshotMoved {};

// The words in which tags report their type and order.
std::string_view tag_type_name(TagType type);  // "REGULAR", "UNIQUE", "CANDIDATE"

struct TagInfo {
  std::string name;    // upper case, at most 10 characters
  std::string key;     // key expression, as given
  std::string filter;  // FOR expression, empty for none
  bool descending = false;
  TagType type = TagType::regular;
  Collation collation = Collation::machine;
  KeyType key_type = KeyType::text;
  std::uint16_t key_length = 0;

  KeyShape shape() const { return key_shape(key_type, key_length); }
};

class CompoundFile {
 public:
  // An empty file (no tags) written to the store. Without `read_back`, the pages of the trees
  // built into it are not kept for reading: the file is opened again before it is read.
  static std::unique_ptr<CompoundFile> create(std::unique_ptr<PageStore> store,
                                              std::uint32_t record_count, bool read_back = true);
  // Reads the directory, every tag header and every root node; Error(index_mismatch) for
  // anything damaged. Deeper pages are checked as they are read.
  static std::unique_ptr<CompoundFile> open(std::unique_ptr<PageStore> store);
  // The tag descriptions of a file whose trees may be damaged (for rebuilding them);
  // Error(index_mismatch) when even the directory cannot be read.
  static std::vector<TagInfo> salvage_tags(const PageStore& store);

  // In the order the tags were made.
  std::vector<TagInfo> tags() const;
  const TagInfo* find(std::string_view name) const;
  // The tag's tree, for reading and for changes (flush() writes them).
  // std::invalid_argument for a tag the file lacks.
  BTree& tree(std::string_view name);

  // Adds a tag built from keys in (key, record) order, replacing a tag of that name.
  void add_tag(const TagInfo& info, std::span<const Entry> sorted);
  // The same from keys where a build made them, its pages written in `block` first.
  void add_tag_from(const TagInfo& info, const SortedKeys& sorted, std::string& block);
  bool remove_tag(std::string_view name);

  // The table's record count as the file last saw it.
  std::uint32_t record_count() const { return record_count_; }
  void set_record_count(std::uint32_t count);

  // Writes every change: nodes, tag roots and the directory header.
  void flush();
  // Rereads everything when another process wrote the file since it was read; true then.
  bool refresh();

  // Reads against the nodes held, for a file that other processes share: until
  // end_checked_reads(), the first node that must be read from the file locks the file for
  // reading and checks that nobody wrote it since it was read; when somebody did, throws
  // SnapshotMoved and the caller refreshes. end_checked_reads() releases that lock and tells
  // whether it was taken (and so the file checked).
  void begin_checked_reads();
  bool end_checked_reads();

  PageStore& store() { return *store_; }

  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

 private:
  // The tag's header, and its tree as `build` writes it.
  void add_built_tag(const TagInfo& info,
                     const std::function<std::uint32_t(Pages&, KeyShape)>& build);
  struct Tag {
    TagInfo info;
    std::uint32_t header;
    BTree tree;
    std::uint32_t written_root;
  };
  explicit CompoundFile(std::unique_ptr<PageStore> store);
  void load(bool check_roots);
  Tag* tag(std::string_view name);
  void write_directory_header();

  std::unique_ptr<PageStore> store_;
  std::unique_ptr<Pages> pages_;
  std::unique_ptr<BTree> directory_;
  std::vector<Tag> tags_;  // by header offset: the order they were made
  std::uint32_t record_count_ = 0;
  std::uint32_t counter_ = 0;
  bool changed_ = false;
  bool checking_reads_ = false;
  bool checked_read_locked_ = false;
};

// Tag names as the directory holds them: trimmed, upper case; nullopt when empty, too long
// or not a name.
std::optional<std::string> normalize_tag_name(std::string_view name);

}  // namespace xbase::cdx
