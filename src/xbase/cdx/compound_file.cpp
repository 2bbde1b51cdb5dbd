/*
 * Keeps the tags of one index file: a directory tree maps each blank-padded tag name to the offset
 * of that tag's header, and the header gives the root of the tag's own tree. Loading goes from the
 * file header through the directory to the tag headers, checking pointers as it meets them, and
 * fills the in-memory tag list. Adding or removing a tag changes the pages, the directory and that
 * list together. A flush writes the changed pages, then the tag roots that moved, then the file
 * header with a raised counter. Other holders of the file compare that counter with the one they
 * loaded to learn that their copy is stale.
 */
#include "xbase/cdx/compound_file.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_set>

#include "host/codepage.h"
#include "xbase/cdx/bytes.h"
#include "xbase/cdx/corrupt.h"
#include "xbase/error.h"

namespace xbase::cdx {

using detail::get_be32;
using detail::get_le16;
using detail::get_le32;
using detail::put_be32;
using detail::put_le16;
using detail::put_le32;

namespace {

constexpr KeyShape directory_shape{static_cast<std::uint16_t>(tag_name_length), ' '};
constexpr std::uint8_t tag_options = option::compact | option::compound;
constexpr std::uint8_t directory_options = tag_options | option::directory;

// The directory tree takes keys of exactly tag_name_length bytes, so a short name is filled with
// blanks. A longer one would be cut by resize, which is why callers pass names that have been
// through normalize_tag_name.
std::string directory_key(std::string_view name) {
  std::string key(name);
  key.resize(tag_name_length, ' ');
  return key;
}

// Lays out a header for a tag or for the directory and throws when the two expressions with their
// terminators do not fit the pool. Nothing is written to the file here; the caller places the
// bytes.
std::string header_bytes(std::uint32_t root, std::uint16_t key_length, std::uint8_t options,
                         char key_type, std::string_view collation, bool descending,
                         std::string_view key, std::string_view filter) {
  const std::string key_pool = host::cp1252::from_utf8(key);
  const std::string for_pool = host::cp1252::from_utf8(filter);
  if (key_pool.size() + for_pool.size() + 2 > header::pool_capacity)
    throw Error(112, "Invalid key length.");
  std::string bytes(header_size, '\0');
  put_le32(bytes, header::root, root);
  // A tag header keeps this value; write_directory_header replaces it with the file's real free
  // list.
  put_le32(bytes, header::free_list, no_page);
  put_le16(bytes, header::key_length, key_length);
  bytes[header::options] = static_cast<char>(options);
  bytes[header::signature] = 1;
  bytes[header::key_type] = key_type;
  bytes.replace(header::collation, std::min(collation.size(), header::collation_length),
                collation.substr(0, header::collation_length));
  put_le16(bytes, header::order, descending ? 1 : 0);
  // The stored lengths count the terminating zeros. Key "NAME" with filter "A>1" gives a pool of 4
  // + 3 + 2 = 9, a FOR length of 4 and a key length of 5, and the filter starts 5 bytes into the
  // pool.
  put_le16(bytes, header::pool_length,
           static_cast<std::uint32_t>(key_pool.size() + for_pool.size() + 2));
  put_le16(bytes, header::for_length, static_cast<std::uint32_t>(for_pool.size() + 1));
  put_le16(bytes, header::key_expr_length, static_cast<std::uint32_t>(key_pool.size() + 1));
  // The terminators need no writing, because the string was created filled with zeros and each
  // expression stops one byte short of what follows.
  bytes.replace(header::pool, key_pool.size(), key_pool);
  bytes.replace(header::pool + key_pool.size() + 1, for_pool.size(), for_pool);
  return bytes;
}

// Returns the offset if `span` bytes starting there lie on a page boundary, behind the file header
// and inside the file; otherwise throws. The test against `end` comes before the subtraction,
// which is unsigned and would wrap for an offset past the end.
std::uint32_t checked_page(std::uint32_t offset, std::uint32_t end, std::uint32_t span) {
  if (offset % page_size != 0 || offset < header_size || offset > end || end - offset < span)
    throw_corrupt("pointer outside the file");
  return offset;
}

// Turns a tag's header into a TagInfo, throwing on values that cannot be worked with. The root
// pointer is left to load(), which knows where the file ends.
TagInfo decode_tag_header(std::string_view bytes, std::string name) {
  TagInfo info;
  info.name = std::move(name);
  info.key_length = get_le16(bytes, header::key_length);
  if (info.key_length == 0 || info.key_length > max_key_length)
    throw_corrupt("tag with an impossible key length");
  const auto options = static_cast<std::uint8_t>(bytes[header::options]);
  // Candidate is tested first, so a header with both bits set counts as a candidate tag.
  info.type = (options & option::candidate) ? TagType::candidate
              : (options & option::unique)  ? TagType::unique
                                            : TagType::regular;
  const char type_letter = bytes[header::key_type];
  const auto type =
      type_letter == '\0' ? std::optional<KeyType>(KeyType::text) : key_type_of(type_letter);
  if (!type) throw_corrupt("tag with an unknown key type");
  info.key_type = *type;
  if (info.key_type != KeyType::text && info.key_type != KeyType::logical && info.key_length != 8)
    throw_corrupt("numeric tag whose keys are not eight bytes");
  std::string_view collation = bytes.substr(header::collation, header::collation_length);
  // With no zero in the field, find gives npos and the whole field is taken as the name.
  collation = collation.substr(0, collation.find('\0'));
  // A blank-free empty name means machine order, the same as a header that never had a collation
  // written.
  const auto parsed =
      collation.empty() ? std::optional<Collation>(Collation::machine) : parse_collation(collation);
  if (!parsed) throw_corrupt("tag with an unknown collation");
  info.collation = *parsed;
  const std::uint16_t order = get_le16(bytes, header::order);
  if (order > 1) throw_corrupt("tag with an unknown order");
  info.descending = order == 1;

  const std::string_view pool = bytes.substr(header::pool, header::pool_capacity);
  // The expressions are found by their terminators, not by the lengths stored in the header. An
  // empty filter is two zeros in a row and gives for_end == key_end + 1.
  const std::size_t key_end = pool.find('\0');
  if (key_end == std::string_view::npos || key_end == 0)
    throw_corrupt("tag without a key expression");
  const std::size_t for_end = pool.find('\0', key_end + 1);
  if (for_end == std::string_view::npos) throw_corrupt("tag with an unterminated FOR expression");
  info.key = host::cp1252::to_utf8(pool.substr(0, key_end));
  info.filter = host::cp1252::to_utf8(pool.substr(key_end + 1, for_end - key_end - 1));
  if (!info.filter.empty() != ((options & option::has_for) != 0))
    throw_corrupt("tag whose FOR flag and expression disagree");
  return info;
}

}  // namespace

std::string_view tag_type_name(TagType type) {
  switch (type) {
    case TagType::unique:
      return "UNIQUE";
    case TagType::candidate:
      return "CANDIDATE";
    case TagType::regular:
      break;
  }
  return "REGULAR";
}

// Gives the form in which the directory holds a name: " name_1 " becomes "NAME_1". Empty names,
// names that are too long, a leading digit and characters other than letters, digits and
// underscore give nullopt. The length is measured after the blanks are trimmed.
std::optional<std::string> normalize_tag_name(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty() || name.size() > tag_name_length) return std::nullopt;
  std::string upper;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_')) return std::nullopt;
    upper += static_cast<char>(std::toupper(u));
  }
  if (std::isdigit(static_cast<unsigned char>(upper.front()))) return std::nullopt;
  return upper;
}

// pages_ is built over *store_, so store_ must be declared ahead of pages_ in the class. The hook
// captures `this`, so the object has to stay at one address; the factories hand it out by
// unique_ptr.
CompoundFile::CompoundFile(std::unique_ptr<PageStore> store)
    : store_(std::move(store)), pages_(std::make_unique<Pages>(*store_)) {
  pages_->set_before_read([this] {
    if (!checking_reads_ || checked_read_locked_) return;
    store_->lock(false);
    // Set once the lock is held and before the header is read: a nested call of the hook then
    // returns at once, and end_checked_reads knows to unlock even when SnapshotMoved is thrown
    // below.
    checked_read_locked_ = true;
    const std::string head = pages_->read(0, header::key_length);
    if (get_be32(head, header::counter) != counter_) throw SnapshotMoved{};
  });
}

std::unique_ptr<CompoundFile> CompoundFile::create(std::unique_ptr<PageStore> store,
                                                   std::uint32_t record_count, bool read_back) {
  store->truncate(0);
  std::unique_ptr<CompoundFile> file(new CompoundFile(std::move(store)));
  file->pages_->set_keep_written(read_back);
  // The header pages must come first, since the file header is read and written at offset 0 and
  // checked_page refuses pointers into it.
  file->pages_->append(header_size / page_size);
  const std::uint32_t root = BTree::create_empty(*file->pages_, directory_shape);
  file->directory_ = std::make_unique<BTree>(*file->pages_, directory_shape, root);
  file->record_count_ = record_count;
  file->changed_ = true;
  file->flush();
  return file;
}

std::unique_ptr<CompoundFile> CompoundFile::open(std::unique_ptr<PageStore> store) {
  std::unique_ptr<CompoundFile> file(new CompoundFile(std::move(store)));
  file->load(true);
  return file;
}

// Works on a copy of the file in memory, leaving the given store as it was. The directory and tag
// headers are still checked in full, but the tag roots are not read, so tags with a damaged root
// page can still be listed.
std::vector<TagInfo> CompoundFile::salvage_tags(const PageStore& store) {
  const std::uint64_t size = store.size();
  if (size > 0xFFFFFE00u) throw_corrupt("index file too large");
  std::unique_ptr<CompoundFile> file(new CompoundFile(
      std::make_unique<MemoryStore>(store.read(0, static_cast<std::size_t>(size)))));
  file->load(false);
  return file->tags();
}

// Rebuilds the whole state from the file. Cached pages are dropped before anything is read, so
// that nothing from an earlier state is mixed in. Pointers and references to tags obtained before
// the call are no longer valid.
void CompoundFile::load(bool check_roots) {
  tags_.clear();
  pages_->drop_cache();
  const std::uint32_t end = pages_->end();
  if (end < header_size + page_size) throw_corrupt("index file too short");
  const std::string head = pages_->read(0, header_size);
  if (get_le16(head, header::key_length) != tag_name_length ||
      !(static_cast<std::uint8_t>(head[header::options]) & option::compound))
    throw_corrupt("not a compound index");
  const std::uint32_t free_list = get_le32(head, header::free_list);
  if (free_list != no_page) checked_page(free_list, end, page_size);
  pages_->set_free_list(free_list);
  counter_ = get_be32(head, header::counter);
  record_count_ = get_le32(head, header::record_count);
  directory_ = std::make_unique<BTree>(*pages_, directory_shape,
                                       checked_page(get_le32(head, header::root), end, page_size));

  std::unordered_set<std::uint32_t> headers;
  std::unordered_set<std::string> names;
  for (const auto& [key, offset] : directory_->entries()) {
    checked_page(offset, end, header_size);
    if (!headers.insert(offset).second) throw_corrupt("two tags share a header");
    // For a key of blanks alone find_last_not_of gives npos, npos + 1 wraps to 0, and the empty
    // name is refused by the next test.
    std::string name = key.substr(0, key.find_last_not_of(' ') + 1);
    if (!normalize_tag_name(name) || *normalize_tag_name(name) != name ||
        !names.insert(name).second)
      throw_corrupt("tag with an impossible or repeated name");
    const std::string bytes = pages_->read(offset, header_size);
    TagInfo info = decode_tag_header(bytes, std::move(name));
    const std::uint32_t root = checked_page(get_le32(bytes, header::root), end, page_size);
    if (headers.contains(root)) throw_corrupt("tag root is a header");
    // Taken before `info` is moved into the tag on the next line.
    const KeyShape shape = info.shape();
    tags_.push_back(Tag{std::move(info), offset, BTree(*pages_, shape, root), root});
  }
  // The directory yields tags by name; from here on they stand by header offset, which is the
  // order tags() reports.
  std::sort(tags_.begin(), tags_.end(),
            [](const Tag& a, const Tag& b) { return a.header < b.header; });
  for (Tag& tag : tags_) {
    if (!check_roots) break;
    const Node& root = pages_->node(tag.tree.root(), tag.info.shape());
    if (!root.root) throw_corrupt("tag root not marked as root");
  }
}

std::vector<TagInfo> CompoundFile::tags() const {
  std::vector<TagInfo> out;
  out.reserve(tags_.size());
  for (const Tag& tag : tags_) out.push_back(tag.info);
  return out;
}

// The result points into tags_, so adding, removing or reloading tags invalidates it.
CompoundFile::Tag* CompoundFile::tag(std::string_view name) {
  // Most callers name a tag as the directory holds it.
  for (Tag& t : tags_)
    if (t.info.name == name) return &t;
  const auto normal = normalize_tag_name(name);
  if (!normal) return nullptr;
  for (Tag& t : tags_)
    if (t.info.name == *normal) return &t;
  return nullptr;
}

// The const_cast only serves to share tag(), which modifies nothing.
const TagInfo* CompoundFile::find(std::string_view name) const {
  const Tag* t = const_cast<CompoundFile*>(this)->tag(name);
  return t ? &t->info : nullptr;
}

BTree& CompoundFile::tree(std::string_view name) {
  Tag* t = tag(name);
  if (!t) throw std::invalid_argument("no such tag");
  return t->tree;
}

void CompoundFile::add_tag(const TagInfo& info, std::span<const Entry> sorted) {
  add_built_tag(info,
                [&](Pages& pages, KeyShape shape) { return BTree::build(pages, shape, sorted); });
}

void CompoundFile::add_tag_from(const TagInfo& info, const SortedKeys& sorted, std::string& block) {
  add_built_tag(info, [&](Pages& pages, KeyShape shape) {
    return BTree::build(pages, shape, sorted, block);
  });
}

// Replaces a tag of the same name, if there is one. The header's pages are appended before `build`
// runs, so they precede the tree, and the directory entry is inserted only after the finished
// header has been written.
void CompoundFile::add_built_tag(const TagInfo& info,
                                 const std::function<std::uint32_t(Pages&, KeyShape)>& build) {
  const auto name = normalize_tag_name(info.name);
  if (!name) throw Error(condition::invalid_field, "Invalid tag name \"" + info.name + "\".");
  if (info.key_length == 0 || info.key_length > max_key_length)
    throw Error(112, "Invalid key length.");
  remove_tag(*name);
  TagInfo stored = info;
  stored.name = *name;
  std::uint8_t options = tag_options;
  if (stored.type == TagType::unique) options |= option::unique;
  if (stored.type == TagType::candidate) options |= option::candidate;
  if (!stored.filter.empty()) options |= option::has_for;
  // The header first, so that its expressions are checked before any page is spent.
  std::string header =
      header_bytes(0, stored.key_length, options, static_cast<char>(stored.key_type),
                   collation_name(stored.collation), stored.descending, stored.key, stored.filter);
  const std::uint32_t offset = pages_->append(header_size / page_size);
  const std::uint32_t root = build(*pages_, stored.shape());
  // header_bytes was given 0 as the root, since the real one is known only once the tree is built.
  put_le32(header, header::root, root);
  pages_->write(offset, header);
  directory_->insert(directory_key(stored.name), offset);
  // The last field is the root as the file has it; being equal to the tree's root, it lets flush()
  // skip this tag until its root moves.
  tags_.push_back(Tag{stored, offset, BTree(*pages_, stored.shape(), root), root});
  changed_ = true;
}

// Returns false when there is no such tag. `t` points into tags_, so the element is erased last,
// after its tree, name and header offset have been used.
bool CompoundFile::remove_tag(std::string_view name) {
  Tag* t = tag(name);
  if (!t) return false;
  t->tree.release_all();
  directory_->erase(directory_key(t->info.name), t->header);
  pages_->release(t->header);
  // A header takes two pages, and release works on one page at a time.
  pages_->release(t->header + page_size);
  tags_.erase(tags_.begin() + (t - tags_.data()));
  changed_ = true;
  return true;
}

void CompoundFile::set_record_count(std::uint32_t count) {
  if (count != record_count_) changed_ = true;
  record_count_ = count;
}

// Both expressions are empty, so the pool is just two terminators. The free list, counter and
// record count are then put over what header_bytes left there.
void CompoundFile::write_directory_header() {
  std::string head =
      header_bytes(directory_->root(), tag_name_length, directory_options, 'C', {}, false, {}, {});
  put_le32(head, header::free_list, pages_->free_list());
  put_be32(head, header::counter, counter_);
  put_le32(head, header::record_count, record_count_);
  pages_->write(0, head);
}

// With nothing changed the counter stays as it is, so other holders of the file are not made to
// reload. Otherwise the header goes last, after the pages and roots it announces.
void CompoundFile::flush() {
  if (!changed_ && !pages_->dirty()) return;
  pages_->flush();
  for (Tag& t : tags_) {
    // A root moves when its tree grows or shrinks a level; only then do the four bytes in the
    // tag's header need rewriting.
    if (t.tree.root() == t.written_root) continue;
    std::string root(4, '\0');
    put_le32(root, 0, t.tree.root());
    pages_->write(t.header + header::root, root);
    t.written_root = t.tree.root();
  }
  ++counter_;
  write_directory_header();
  changed_ = false;
}

// Reloads if the counter in the file differs from the one loaded, and says whether it did. After
// true, trees and positions obtained earlier must be looked up again.
bool CompoundFile::refresh() {
  const std::string head = pages_->read(0, header::key_length);
  if (get_be32(head, header::counter) == counter_) return false;
  load(true);
  return true;
}

// Takes no lock itself; the hook set in the constructor does so at the first page read that
// follows, and compares the counter then.
void CompoundFile::begin_checked_reads() {
  checked_read_locked_ = false;
  checking_reads_ = true;
}

// Returns whether a lock was taken, that is, whether a read reached the hook since
// begin_checked_reads. It must also be called after SnapshotMoved, which leaves the lock held.
bool CompoundFile::end_checked_reads() {
  checking_reads_ = false;
  if (!checked_read_locked_) return false;
  checked_read_locked_ = false;
  store_->unlock();
  return true;
}

}  // namespace xbase::cdx
