/*
 * Keeps the tags of a table's compound index in step with its rows: it opens the file, compiles
 * each tag's key and filter, and builds, changes and searches the trees. A row change comes in two
 * halves, changing() working out old and new keys under the write lock and changed() applying
 * them. New tags and rebuilds collect keys in one pass over the rows, sort them and build the
 * trees in bulk. A table rewrite calls rewriting, rewritten_row, rebuilding and rebuilt in that
 * order. On a file shared with others, a Guard locks it and refreshes the tags before they are
 * used.
 */
#include "xbase/cdx/table_index.h"

#include <algorithm>
#include <cstring>

#include "host/codepage.h"
#include "host/files.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "xbase/cdx/corrupt.h"
#include "xbase/cdx/key_sort.h"
#include "xbase/cdx/key_writer.h"
#include "xbase/cdx/tag_order.h"
#include "xbase/error.h"
#include "xbase/expr/text.h"
#include "xbase/table_rebuild.h"

namespace xbase {

using cdx::CompoundFile;
using cdx::KeyType;
using cdx::TagInfo;

// Members are initialised in the order they are declared, and the writer is built from info, key
// and filter, so it has to stay last.
struct TableIndex::Tag {
  TagInfo info;
  Expression key;
  std::optional<Expression> filter;
  cdx::KeyWriter writer;

  Tag(TagInfo tag_info, Expression key_expression, std::optional<Expression> filter_expression)
      : info(std::move(tag_info)),
        key(std::move(key_expression)),
        filter(std::move(filter_expression)),
        writer(info.key_type, info.key_length, info.collation, key, filter ? &*filter : nullptr) {}
};

// One tag's share of a row change. An empty before means there is no key to erase (an append, or a
// row the tag left out), an empty after that there is none to insert. The tag pointer is good
// until compile_tags replaces the tags.
struct TableIndex::Pending {
  Tag* tag;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

namespace {

// Pages of a new compound file: in memory for a cursor, else the table's CDX file, created.
std::unique_ptr<cdx::PageStore> new_store(const Table& table, const std::string& cdx_path) {
  if (table.is_cursor()) return std::make_unique<cdx::MemoryStore>();
  return cdx::FileStore::open(table.files()->native(cdx_path), true);
}

[[noreturn]] void throw_tag_not_found(std::string_view name) {
  throw Error(index_condition::tag_not_found, "Index tag " + std::string(name) + " is not found.");
}

[[noreturn]] void throw_not_unique(std::string_view name) {
  throw Error(index_condition::not_unique,
              "Uniqueness of index " + std::string(name) + " is violated.");
}

std::string cdx_path_of(const Table& table) {
  const std::string& path = table.path();
  const std::string ext = host::winpath::extension(path);
  // The extension comes without its dot, hence the extra 1: "data/orders.dbf" is cut to
  // "data/orders" and gives "data/orders.cdx". A path without an extension just gets ".cdx" added.
  const std::size_t cut = ext.empty() ? path.size() : path.size() - ext.size() - 1;
  return path.substr(0, cut) + ".cdx";
}

// The key type and length that an expression's result gives a tag.
void shape_from(const Expression& key, TagInfo& info) {
  switch (key.type()) {
    case Expression::Type::text:
      if (key.width() <= 0 || key.width() > static_cast<int>(cdx::max_key_length))
        throw Error(index_condition::invalid_key_length, "Invalid key length.");
      info.key_type = KeyType::text;
      info.key_length = static_cast<std::uint16_t>(key.width());
      return;
    case Expression::Type::number:
      info.key_type = KeyType::number;
      break;
    case Expression::Type::date:
      info.key_type = KeyType::date;
      break;
    case Expression::Type::datetime:
      info.key_type = KeyType::datetime;
      break;
    case Expression::Type::logical:
      info.key_type = KeyType::logical;
      info.key_length = 1;
      return;
  }
  // Number, date and datetime keys arrive here; text takes its length from the expression's width
  // and logical is one byte, and both have returned already.
  info.key_length = 8;
}

std::string key_bytes(const TagInfo& info, const expr::Datum& d) {
  return cdx::key_bytes(info.key_type, info.key_length, info.collation, d);
}

}  // namespace

TableIndex::TableIndex() = default;
TableIndex::~TableIndex() = default;

// The index joins the table after open_file succeeds, so a refused or failed open leaves the table
// without it. A cursor gets no path, since its pages live in memory.
std::shared_ptr<TableIndex> TableIndex::attach(Table& table, OnMismatch on_mismatch) {
  auto index = std::make_shared<TableIndex>();
  if (!table.is_cursor()) index->cdx_path_ = cdx_path_of(table);
  index->open_file(table, on_mismatch);
  table.attach(index);
  return index;
}

// Ends in one of three ways: no file (a cursor, no index flag, or the file is gone), the file
// opened with its tags compiled, or, after a mismatch that the caller does not refuse, a file
// rebuilt from the tag list that could be salvaged. Errors with any other condition pass through
// with file_ and tags_ emptied.
void TableIndex::open_file(const Table& table, OnMismatch on_mismatch) {
  if (table.is_cursor() || !table.has_structural_index()) return;
  const host::FileSystem& files = *table.files();
  if (!files.file_exists(cdx_path_)) return;  // deleted: the table opens without it
  const std::string native = files.native(cdx_path_);
  try {
    auto store = cdx::FileStore::open(native, false);
    // Under the lock that writers hold from the row's write to the index's change, the two
    // files agree unless the index is stale.
    // (A file that fails to open closes at once, and its lock goes with it.)
    const bool shared = !table.exclusive();
    if (shared) store->lock(false);
    file_ = CompoundFile::open(std::move(store));
    try {
      if (file_->record_count() != table.record_count())
        cdx::throw_corrupt("the table has another record count");
      compile_tags(table);
    } catch (...) {
      if (shared) file_->store().unlock();
      throw;
    }
    if (shared) file_->store().unlock();
    checked_.restart();
  } catch (const Error& e) {
    file_.reset();
    tags_.clear();
    if (e.condition() != condition::index_mismatch || on_mismatch == OnMismatch::refuse) throw;
    std::vector<TagInfo> infos;
    try {
      infos = CompoundFile::salvage_tags(*cdx::FileStore::open(native, false));
    } catch (const Error&) {
      // Not even the tag list survives: the file goes and the table keeps no tags.
    }
    // With an empty list this removes the file and clears the table's index flag.
    rebuild_from(table, infos);
  }
}

// Replaces every Tag object, so pointers got from tag() before the call are dead after it. Needs
// file_ to be set. A throw part way leaves tags_ incomplete.
void TableIndex::compile_tags(const Table& table) {
  tags_.clear();
  for (const TagInfo& info : file_->tags()) {
    Expression key = Expression::compile(info.key, table.structure(), table.environment());
    std::optional<Expression> filter;
    if (!info.filter.empty())
      filter = Expression::compile(info.filter, table.structure(), table.environment());
    auto tag = std::make_unique<Tag>(info, std::move(key), std::move(filter));
    // The shape is worked out again from the expression and compared with the stored one: a tag
    // stored with keys of 10 bytes whose expression now gives 12 is refused, as its old keys could
    // not be compared with new ones.
    TagInfo expected = info;
    shape_from(tag->key, expected);
    if (expected.key_type != info.key_type || expected.key_length != info.key_length)
      cdx::throw_corrupt("a tag's keys do not fit its expression");
    tags_.push_back(std::move(tag));
  }
}

// Gives nullptr both for a name that cannot be normalized and for one that no tag has.
TableIndex::Tag* TableIndex::tag(std::string_view name) {
  // Most callers name a tag as the file holds it.
  for (auto& t : tags_)
    if (t->info.name == name) return t.get();
  const auto normal = cdx::normalize_tag_name(name);
  if (!normal) return nullptr;
  for (auto& t : tags_)
    if (t->info.name == *normal) return t.get();
  return nullptr;
}

bool TableIndex::has_tag(std::string_view name) const {
  return const_cast<TableIndex*>(this)->tag(name) != nullptr;
}

std::vector<TagDescription> TableIndex::tags() const {
  std::vector<TagDescription> out;
  for (const auto& t : tags_) {
    out.push_back({t->info.name, t->info.key, t->info.filter,
                   std::string(cdx::tag_type_name(t->info.type)),
                   t->info.descending ? "DESCENDING" : "ASCENDING",
                   std::string(cdx::collation_name(t->info.collation))});
  }
  return out;
}

std::optional<std::string> TableIndex::key_of(const Tag& tag, const RecordView& row,
                                              const Environment& env) const {
  std::string key;
  if (!append_key(tag, row, env, key)) return std::nullopt;
  return key;
}

// Keys are packed end to end without separators, so a row that gets no key must leave no gap: the
// string grows by one key length, and shrinks back if the writer declines the row.
bool TableIndex::append_key(const Tag& tag, const RecordView& row, const Environment& env,
                            std::string& keys) const {
  const std::size_t at = keys.size();
  keys.resize(at + tag.writer.length());
  if (write_key(tag, row, env, keys.data() + at)) return true;
  keys.resize(at);
  return false;
}

bool TableIndex::write_key(const Tag& tag, const RecordView& row, const Environment& env,
                           char* out) const {
  return tag.writer.write(tag.key, tag.filter ? &*tag.filter : nullptr, row, env, out);
}

// Evaluates the key expression alone and does not ask the filter, so it gives a key even for a row
// the tag leaves out.
std::string TableIndex::key_for(const Table& table, std::string_view name, std::uint32_t recno) {
  Tag* t = tag(name);
  if (!t) throw_tag_not_found(name);
  const RecordView row = table.read(recno);
  return key_bytes(t->info, t->key.evaluate_datum(row, table.environment()));
}

// Creates the file on first need and sets the table's index flag with it. A staged copy leaves the
// flag alone, because change_staged sets it on the real table once the swap is done.
void TableIndex::ensure_file(const Table& table) {
  if (file_) return;
  file_ = CompoundFile::create(new_store(table, cdx_path_), table.record_count());
  if (!staged_copy_ && !table.is_cursor() && !table.has_structural_index())
    const_cast<Table&>(table).set_structural_index(true);
}

// The open file is let go before it is deleted from disk. Orders that stand on its tags are left
// to the caller.
void TableIndex::remove_file(const Table& table) {
  file_.reset();
  tags_.clear();
  if (table.is_cursor()) return;
  const host::FileSystem& files = *table.files();
  if (files.file_exists(cdx_path_)) files.remove_file(cdx_path_);
  if (!staged_copy_ && table.has_structural_index())
    const_cast<Table&>(table).set_structural_index(false);
}

void TableIndex::add_key(const Tag& tag, const RecordView& row, const Environment& env,
                         cdx::TagKeys& keys) const {
  // The next slot follows the keys accepted so far: with 3 records and a key length of 10 it
  // starts at byte 30. A row without a key does not extend recnos, so the next row writes over the
  // same slot. The buffer must have been reserved for the row count, as nothing here checks for
  // room.
  char* at = keys.bytes.get() + keys.recnos.size() * tag.info.key_length;
  if (write_key(tag, row, env, at)) keys.recnos.push_back(row.recno());
}

// A rewrite's tags, compiled against its new structure, with the keys of the rows it wrote.
struct TableIndex::Streamed {
  Structure structure;
  const Environment* env = nullptr;
  std::vector<TagInfo> infos;
  std::vector<Tag> tags;
  cdx::BuildMemory own;  // when the rewrite was handed none
  // Points into the object itself unless the caller lends memory, so a Streamed stays behind its
  // unique_ptr and is not moved or copied.
  cdx::BuildMemory* memory = &own;
  std::uint32_t rows = 0;
};

void TableIndex::collect_keys(const Table& table, std::span<const Tag* const> tags,
                              cdx::BuildMemory& memory) const {
  const std::uint32_t count = table.record_count();
  const Environment& env = table.environment();
  std::vector<cdx::TagKeys>& out = memory.keys;
  if (out.size() < tags.size()) out.resize(tags.size());
  for (std::size_t t = 0; t < tags.size(); ++t) out[t].reserve(count, tags[t]->info.key_length);
  // The rows are the outer loop so that each is read once however many tags are built. Record
  // numbers start at 1.
  for (std::uint32_t r = 1; r <= count; ++r) {
    const RecordView row = table.read(r);
    for (std::size_t t = 0; t < tags.size(); ++t) add_key(*tags[t], row, env, out[t]);
  }
}

// Sorts indices and not the keys themselves: index i stands for the key at base + i * length and
// the record recnos[i]. The order lives in memory.order, which the next call fills again, so a
// result has to be used up before another tag is sorted.
cdx::SortedKeys TableIndex::sorted(const TagInfo& info, const cdx::TagKeys& keys,
                                   cdx::BuildMemory& memory) const {
  const std::size_t length = info.key_length;
  const char* base = keys.bytes.get();
  std::vector<std::uint32_t>& order = memory.order;
  cdx::sort_keys(base, length, keys.recnos.size(), order, memory.sort);
  // Only a unique or candidate tag looks at keys that repeat.
  if (info.type != cdx::TagType::regular && !order.empty()) {
    const auto key = [&](std::uint32_t i) {
      return std::string_view(base + std::size_t{i} * length, length);
    };
    // Squeezes repeats out in place. Rows with keys A, B, A sort to the indices 0, 2, 1; index 2
    // repeats A and is skipped, index 1 moves down, and 0, 1 remain. Keeping the first record
    // relies on equal keys being sorted in record order.
    std::size_t kept = 1;
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (key(order[i]) == key(order[kept - 1])) {
        if (info.type == cdx::TagType::candidate) throw_not_unique(info.name);
        continue;  // unique: the first record keeps the key
      }
      order[kept++] = order[i];
    }
    order.resize(kept);
  }
  return {base, length, order, keys.recnos};
}

std::unique_ptr<CompoundFile> TableIndex::build_file(const Table& table,
                                                     std::unique_ptr<cdx::PageStore> store,
                                                     const std::vector<TagInfo>& infos,
                                                     cdx::BuildMemory& memory) const {
  // Compile everything first: a tag that names something missing fails before any build.
  std::vector<Tag> compiled;
  for (const TagInfo& wanted : infos) {
    TagInfo info;
    compiled.push_back(compile(table, wanted, info));
  }
  // Pointers are taken once compiled is complete, because a growing vector may move its elements.
  std::vector<const Tag*> tags;
  for (const Tag& tag : compiled) tags.push_back(&tag);
  collect_keys(table, tags, memory);
  return write_file(std::move(store), table.record_count(), tags, memory);
}

std::unique_ptr<CompoundFile> TableIndex::write_file(std::unique_ptr<cdx::PageStore> store,
                                                     std::uint32_t rows,
                                                     std::span<const Tag* const> tags,
                                                     cdx::BuildMemory& memory) const {
  // Every caller opens a file built here again before reading it, or reads it from memory.
  auto file = CompoundFile::create(std::move(store), rows, false);
  // Tag t goes with memory.keys[t], so the tags must come in the order in which their keys were
  // collected.
  for (std::size_t t = 0; t < tags.size(); ++t)
    file->add_tag_from(tags[t]->info, sorted(tags[t]->info, memory.keys[t], memory), memory.tree);
  file->flush();
  return file;
}

// Collects and sorts before it touches the file, so a candidate tag with repeated keys throws
// before a file is created or a tag replaced.
void TableIndex::build_tag(const Table& table, const TagInfo& info, Tag compiled) {
  const std::uint32_t count = table.record_count();
  const Tag* const tags[] = {&compiled};
  cdx::BuildMemory memory;
  collect_keys(table, tags, memory);
  const cdx::SortedKeys keys_in_order = sorted(info, memory.keys.front(), memory);

  ensure_file(table);
  file_->set_record_count(count);
  file_->add_tag_from(info, keys_in_order, memory.tree);
  // The tag's description is read back from the file, so that the one in memory matches what is
  // stored.
  const TagInfo stored = *file_->find(info.name);
  compiled.info = stored;
  // A tag of the same name is overwritten in place, which keeps the address of its Tag; otherwise
  // a new one is added.
  if (Tag* existing = tag(stored.name)) {
    *existing = std::move(compiled);
  } else {
    tags_.push_back(std::make_unique<Tag>(std::move(compiled)));
  }
  save();
}

TableIndex::Tag TableIndex::compile(const Table& table, const TagInfo& wanted,
                                    TagInfo& info) const {
  return compile(table.structure(), table.environment(), wanted, info);
}

TableIndex::Tag TableIndex::compile(const Structure& structure, const Environment& env,
                                    const TagInfo& wanted, TagInfo& info) const {
  // The result is the wanted tag with key type and length filled in from the expression;
  // wanted_tag leaves those two unset. A filter has to give a logical value.
  info = wanted;
  Expression key = Expression::compile(wanted.key, structure, env);
  std::optional<Expression> filter;
  if (!wanted.filter.empty()) {
    filter = Expression::compile(wanted.filter, structure, env);
    if (filter->type() != Expression::Type::logical)
      throw Error(condition::data_type_mismatch, "Operator/operand type mismatch.");
  }
  shape_from(key, info);
  return Tag(info, std::move(key), std::move(filter));
}

cdx::TagInfo TableIndex::wanted_tag(const Table& table, const TagSpec& spec) const {
  return wanted_tag(table.environment(), spec);
}

cdx::TagInfo TableIndex::wanted_tag(const Environment& env, const TagSpec& spec) const {
  TagInfo wanted;
  const auto name = cdx::normalize_tag_name(spec.name);
  if (!name) throw Error(condition::invalid_field, "Invalid tag name \"" + spec.name + "\".");
  // A spec that names no collation takes the environment's.
  const std::string& collation_name = spec.collation.empty() ? env.collation : spec.collation;
  const auto collation = cdx::parse_collation(collation_name);
  if (!collation) throw Error(1915, "Collating sequence \"" + collation_name + "\" is not found.");
  wanted.name = *name;
  wanted.key = spec.key;
  wanted.filter = spec.filter;
  wanted.descending = spec.descending;
  wanted.type = spec.type;
  wanted.collation = *collation;
  return wanted;
}

void TableIndex::create_tag(Table& table, const TagSpec& spec) {
  TagInfo info;
  // Compiled before the guard, so a bad expression or name fails without taking the file's lock.
  Tag compiled = compile(table, wanted_tag(table, spec), info);
  Guard guard(*this, table, true);
  build_tag(table, info, std::move(compiled));
  ++version_;
}

void TableIndex::delete_tag(Table& table, std::string_view name) {
  Guard guard(*this, table, true);
  Tag* t = tag(name);
  if (!file_ || !t) throw_tag_not_found(name);
  // A copy, because the Tag that owns the name is erased below while the name is still being
  // compared.
  const std::string normal = t->info.name;
  // The order is dropped first, since it walks the tree that is about to be removed.
  if (order_of(table) == normal) table.set_order(nullptr);
  file_->remove_tag(normal);
  tags_.erase(std::find_if(tags_.begin(), tags_.end(),
                           [&](const auto& p) { return p->info.name == normal; }));
  if (tags_.empty()) {
    remove_file(table);
  } else {
    save();
  }
  ++version_;
}

void TableIndex::delete_all_tags(Table& table) {
  table.set_order(nullptr);
  remove_file(table);
  ++version_;
}

// Replaces the file in one of three ways: a cursor swaps stores in memory, an exclusive table
// stages a new file and swaps it in, and a shared table writes the finished bytes into its file.
// An empty list ends with no file and no flag.
void TableIndex::rebuild_from(const Table& table, const std::vector<TagInfo>& infos) {
  if (infos.empty()) {
    // Checked like the tags would be: nothing to build, nothing kept.
    remove_file(table);
    ++version_;
    return;
  }
  // The whole new file is built before the old one is touched: a tag that cannot be built
  // leaves every tag as it was.
  cdx::BuildMemory memory;
  if (table.is_cursor()) {
    std::unique_ptr<CompoundFile> built =
        build_file(table, std::make_unique<cdx::MemoryStore>(), infos, memory);
    file_ = std::move(built);
  } else if (table.exclusive()) {
    // Beside the table, swapped in as one step.
    const host::FileSystem& files = *table.files();
    host::FileReplacement replacement(files, detail::rebuild_base(table.path()));
    const std::string staged = replacement.stage(cdx_path_);
    build_file(table, cdx::FileStore::open(files.native(staged), true), infos, memory);
    // The old file is closed before commit puts the staged one in its place, and reload then opens
    // the new one.
    file_.reset();
    tags_.clear();
    detail::commit(replacement);
    reload(table);
  } else {
    // Others read the file: its new content goes in at once.
    std::unique_ptr<CompoundFile> built =
        build_file(table, std::make_unique<cdx::MemoryStore>(), infos, memory);
    // built has to live until the write below, as bytes may refer into its store.
    const std::string& bytes = static_cast<cdx::MemoryStore&>(built->store()).bytes();
    file_.reset();
    tags_.clear();
    auto store = new_store(table, cdx_path_);
    store->write(0, bytes);
    store->sync();
    file_ = CompoundFile::open(std::move(store));
  }
  if (!table.is_cursor() && !table.has_structural_index())
    const_cast<Table&>(table).set_structural_index(true);
  compile_tags(table);
  ++version_;
}

// Picks up whatever file now stands at the path. If there is none, no tags are left, and an order
// on one of them is dropped too.
void TableIndex::reload(const Table& table) {
  file_.reset();
  tags_.clear();
  const host::FileSystem& files = *table.files();
  if (files.file_exists(cdx_path_))
    file_ = CompoundFile::open(cdx::FileStore::open(files.native(cdx_path_), false));
  if (file_) compile_tags(table);
  // An order on a tag that is gone falls back to record order.
  const std::string order = order_of(table);
  if (!order.empty() && !tag(order)) const_cast<Table&>(table).set_order(nullptr);
}

void TableIndex::reindex(Table& table) {
  Guard guard(*this, table, true);
  // The descriptions are copied out because rebuild_from clears tags_ on its way.
  std::vector<TagInfo> infos;
  for (const auto& t : tags_) infos.push_back(t->info);
  rebuild_from(table, infos);
}

void TableIndex::set_order(Table& table, std::string_view name, std::optional<bool> descending) {
  std::string_view trimmed = name;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  // A name that is empty or all spaces goes back to record order.
  if (trimmed.empty()) {
    table.set_order(nullptr);
    return;
  }
  Guard guard(*this, table, false);
  // Looked up inside the guard, whose refresh may have replaced the tags. The order is given the
  // tag's name and not the Tag, so it holds no pointer that a later refresh would leave dangling.
  Tag* t = tag(trimmed);
  if (!t) throw_tag_not_found(trimmed);
  table.set_order(std::make_shared<TagOrder>(shared_from_this(), table, t->info.name,
                                             descending.value_or(t->info.descending)));
}

// Empty when the table has no order or one that is not a TagOrder.
std::string TableIndex::order_of(const Table& table) const {
  const auto* order = dynamic_cast<const TagOrder*>(table.order().get());
  return order ? order->tag() : std::string();
}

SeekResult TableIndex::seek(Table& table, const Value& value, bool near) {
  auto* order = dynamic_cast<TagOrder*>(table.order().get());
  // An order of another index on the table does not count: its tag would be looked up in the wrong
  // file.
  if (!order || &order->index() != this)
    throw Error(index_condition::no_order, "Table has no index order set.");
  return read(table, false, [&] { return seek_on(table, *order, value, near); });
}

// Turns the value into key bytes, finds the first match in the order's direction, and walks on
// past rows the view hides. Without a visible match it settles, if near is asked for, on the next
// visible row, and else leaves the table at its end. The found flag is set for a true match alone.
SeekResult TableIndex::seek_on(Table& table, TagOrder& order, const Value& value, bool near) {
  Tag* t = tag(order.tag());
  if (!t) throw_tag_not_found(order.tag());
  const TagInfo& info = t->info;
  const Environment& env = table.environment();

  std::string probe;
  switch (info.key_type) {
    case KeyType::text: {
      if (value.kind() != ValueKind::text)
        throw Error(condition::data_type_mismatch, "Data type mismatch.");
      probe = host::cp1252::from_utf8(value.text());
      if (probe.size() > info.key_length) probe.resize(info.key_length);
      // With exact on, the probe is padded to a whole key; with it off, a short probe matches as a
      // prefix. For keys of 5 bytes, "AB" finds "ABCDE" with exact off, but needs "AB" and three
      // spaces with it on.
      if (env.exact) probe.resize(info.key_length, ' ');
      cdx::collate(probe, info.collation);
      break;
    }
    case KeyType::number:
      probe = cdx::number_key(value.as_decimal());
      break;
    case KeyType::date:
      if (value.kind() != ValueKind::date)
        throw Error(condition::data_type_mismatch, "Data type mismatch.");
      probe = cdx::date_key(value.date());
      break;
    case KeyType::datetime:
      if (value.kind() != ValueKind::datetime)
        throw Error(condition::data_type_mismatch, "Data type mismatch.");
      probe = cdx::datetime_key(value.datetime());
      break;
    case KeyType::logical:
      if (value.kind() != ValueKind::logical)
        throw Error(condition::data_type_mismatch, "Data type mismatch.");
      probe = cdx::logical_key(value.logical());
      break;
  }

  cdx::BTree& tree = order.tree();
  const bool descending = order.descending();
  const auto matches = [&](cdx::Position at) {
    // Comparing the probe's length alone is what makes prefix matches work. An empty probe matches
    // any key.
    return tree.key(at).substr(0, probe.size()) == probe;
  };
  // Makes the row current and tells whether the walk shows it.
  const auto visit = [&](cdx::Position at) {
    table.go_to(tree.recno(at));
    return table.visible(table.view());
  };
  const auto step = [&](cdx::Position at) {
    return descending ? tree.previous(at) : tree.next(at);
  };

  cdx::Position at;
  if (descending) {
    // The first match in descending order is the last one in the tree.
    const cdx::Position after = tree.upper_bound(probe);
    // With keys A, B, B, C and probe B, upper_bound gives C and the step back lands on the second
    // B. No position after the probe means the matches, if any, end the tree.
    at = after.valid() ? tree.previous(after) : tree.last();
  } else {
    at = tree.lower_bound_near(probe, order.standing());
  }
  bool found = false;
  bool shown = false;
  // Each visit moves the table, even to a hidden row. When the matches run out, at stands on the
  // first key beyond them, where the near walk goes on.
  while (at.valid() && matches(at)) {
    if (visit(at)) {
      found = shown = true;
      break;
    }
    at = step(at);
  }
  // With keys 10, 20, 30 and value 15, an ascending order lands on 20 and a descending one on 10,
  // hidden rows aside.
  if (!found && near) {
    while (at.valid() && !(shown = visit(at))) at = step(at);
  }
  if (found || (near && shown)) {
    // The order is told its tree position as well as the record, so it and the table's current row
    // agree.
    order.stand_at(at, tree.recno(at));
    table.set_found(found);
    return found ? SeekResult::found : SeekResult::near;
  }
  table.go_bottom();
  // Steps past the last row; when no row is visible, go_bottom may already have reached the end
  // and the step is left out.
  if (!table.eof()) table.skip(1);
  table.set_found(false);
  return SeekResult::not_found;
}

void TableIndex::insert_key(const Table& table, Tag& t, const std::string& key,
                            std::uint32_t recno) {
  cdx::BTree& tree = file_->tree(t.info.name);
  if (t.info.type == cdx::TagType::unique) {
    // Only the lowest record of a key is kept.
    const cdx::Position at = tree.lower_bound(key, 0);
    // If record 7 holds the key, adding record 9 changes nothing, while adding record 3 erases 7
    // and puts 3 in its place.
    if (at.valid() && tree.key(at) == key) {
      const std::uint32_t holder = tree.recno(at);
      if (holder < recno) return;
      tree.erase(key, holder);
    }
  }
  (void)table;
  tree.insert(key, recno);
}

void TableIndex::erase_key(const Table& table, Tag& t, const std::string& key,
                           std::uint32_t recno) {
  cdx::BTree& tree = file_->tree(t.info.name);
  // If the record did not hold the key, another one does or none did, and there is nothing to pass
  // on.
  if (!tree.erase(key, recno) || t.info.type != cdx::TagType::unique) return;
  // The key passes to the lowest other record that has it.
  const Environment& env = table.environment();
  // A unique tree does not list the records it left out, so the heir is found by working out keys
  // row by row from record 1. This can read the whole table. The changing record is skipped, as it
  // is giving the key up.
  for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
    if (r == recno) continue;
    const auto other = key_of(t, table.read(r), env);
    if (other && *other == key) {
      tree.insert(key, r);
      return;
    }
  }
}

// First half of a row change. On a shared file it takes the write lock and keeps it past its own
// return, until changed() or closing() lets it go; a failure here releases it at once. The refresh
// under the lock makes the keys get compared with what other writers have stored.
void TableIndex::changing(const Table& table, const RowUpdate& update) {
  pending_.clear();
  if (!file_) return;
  if (shares_file(table) && !write_held_) {
    file_->store().lock(true);
    write_held_ = true;
    try {
      refresh(table);
    } catch (...) {
      release_write();
      throw;
    }
  }
  try {
    collect_changes(table, update);
  } catch (...) {
    pending_.clear();
    release_write();
    throw;
  }
}

// Alters no tree, so a candidate tag that refuses the new key throws before any other tag has been
// changed.
void TableIndex::collect_changes(const Table& table, const RowUpdate& update) {
  const Environment& env = table.environment();
  for (auto& t : tags_) {
    // A change that leaves what the key and the filter read as it was changes nothing here.
    if (update.change != RowChange::append && t->key.unchanged(update.before, update.after) &&
        (!t->filter || t->filter->unchanged(update.before, update.after)))
      continue;
    Pending p{t.get(), std::nullopt, key_of(*t, update.after, env)};
    if (update.change != RowChange::append) p.before = key_of(*t, update.before, env);
    // Also covers a row that the tag leaves out both before and after. A row that starts to pass
    // the filter has only an after, and one that stops passing has only a before.
    if (p.before == p.after) continue;
    if (t->info.type == cdx::TagType::candidate && p.after) {
      cdx::BTree& tree = file_->tree(t->info.name);
      const cdx::Position at = tree.lower_bound(*p.after, 0);
      // The record itself may hold the key already, which is no conflict.
      if (at.valid() && tree.key(at) == *p.after && tree.recno(at) != update.recno)
        throw_not_unique(t->info.name);
    }
    pending_.push_back(std::move(p));
  }
}

// Second half of a row change, applying what changing() left in pending_.
void TableIndex::changed(const Table& table, const RowUpdate& update) {
  if (!file_) return;
  // Declared before the guard and so destroyed after it: the write lock is released last, and also
  // when a step below throws.
  struct Release {
    TableIndex& index;
    ~Release() { index.release_write(); }
  } release{*this};
  // While the write lock from changing() is held, this guard neither locks nor refreshes, which
  // keeps the Tag pointers in pending_ good.
  Guard guard(*this, table, true);
  for (Pending& p : pending_) {
    if (p.before) erase_key(table, *p.tag, *p.before, update.recno);
    if (p.after) insert_key(table, *p.tag, *p.after, update.recno);
  }
  pending_.clear();
  // open_file takes a count that differs from the table's as a stale index, so an append has to
  // update it along with the keys.
  file_->set_record_count(table.record_count());
  save();
  ++version_;
}

// The lists wait here for the next rewrite of the table: planned_tags reads them and rebuilt()
// clears them.
void TableIndex::plan_rebuild(std::vector<std::string> omit, std::vector<TagSpec> add) {
  omitted_ = std::move(omit);
  added_ = std::move(add);
}

std::vector<TagInfo> TableIndex::planned_tags(const Structure& structure,
                                              const Environment& env) const {
  // Every tag again over the new rows, less those that name a dropped column and those left
  // out on purpose, and with those planned.
  std::vector<TagInfo> infos;
  for (const auto& t : tags_) {
    const auto left_out = [&](const std::string& name) {
      const auto normal = cdx::normalize_tag_name(name);
      return normal && *normal == t->info.name;
    };
    if (std::any_of(omitted_.begin(), omitted_.end(), left_out)) continue;
    try {
      TagInfo info;
      // Compiled as a test alone and the result dropped: a tag that no longer fits the new
      // structure throws and is left out.
      compile(structure, env, t->info, info);
      infos.push_back(t->info);
    } catch (const Error&) {
    }
  }
  for (const TagSpec& spec : added_) {
    try {
      TagInfo wanted = wanted_tag(env, spec);
      TagInfo info;
      compile(structure, env, wanted, info);
      // A planned tag replaces a kept one of the same name, but not until it has compiled, so a
      // spec that fails leaves the old tag in the list.
      std::erase_if(infos, [&](const TagInfo& i) { return i.name == wanted.name; });
      infos.push_back(wanted);
    } catch (const Error&) {
    }
  }
  return infos;
}

// Prepares to take keys while a rewrite writes its rows. False means no keys are gathered on the
// way and rebuilding() reads the new table instead. The count in rows must cover every row later
// passed to rewritten_row, as the key buffers are sized by it, and lent memory must last until
// rebuilding() is done.
bool TableIndex::rewriting(const Table& table, const Structure& structure, std::uint32_t rows,
                           cdx::BuildMemory* memory) {
  streamed_.reset();
  if (!file_ && added_.empty()) return false;
  auto streamed = std::make_unique<Streamed>();
  // The tags are compiled against this copy, so they do not depend on the caller's structure
  // staying alive.
  streamed->structure = structure;
  streamed->env = &table.environment();
  streamed->infos = planned_tags(structure, table.environment());
  if (streamed->infos.empty()) return false;
  for (const TagInfo& wanted : streamed->infos) {
    TagInfo info;
    streamed->tags.push_back(compile(streamed->structure, table.environment(), wanted, info));
    // Keys the evaluator alone gives may read memos, which the rows as written do not carry:
    // such tags are built from the new table once it is complete.
    const Tag& tag = streamed->tags.back();
    if (!tag.writer.direct()) return false;
  }
  if (memory) streamed->memory = memory;
  std::vector<cdx::TagKeys>& keys = streamed->memory->keys;
  if (keys.size() < streamed->tags.size()) keys.resize(streamed->tags.size());
  for (std::size_t t = 0; t < streamed->tags.size(); ++t)
    keys[t].reserve(rows, streamed->tags[t].info.key_length);
  streamed_ = std::move(streamed);
  return true;
}

void TableIndex::rewritten_row(const Table& table, const char* row) {
  (void)table;
  Streamed& s = *streamed_;
  // Records are numbered by counting calls from 1, so rows must arrive in the order the new table
  // holds them. Needs a rewriting() that returned true.
  const RecordView view(s.structure, std::string_view(row, s.structure.record_length()), ++s.rows,
                        nullptr);
  for (std::size_t t = 0; t < s.tags.size(); ++t)
    add_key(s.tags[t], view, *s.env, s.memory->keys[t]);
}

void TableIndex::rebuilding(const Table& table, Table& rebuilt,
                            host::FileReplacement* replacement) {
  (void)table;
  staged_.reset();
  // Taken over whole, so the gathered keys are used at most once and freed on return.
  const std::unique_ptr<Streamed> streamed = std::move(streamed_);
  if (!file_ && added_.empty()) return;
  // Keys gathered on the way count only if as many rows were seen as the new table has; otherwise
  // the tags are planned again and built by reading it.
  const bool keys_taken = streamed && streamed->rows == rebuilt.record_count();
  const std::vector<TagInfo> infos =
      keys_taken ? streamed->infos : planned_tags(rebuilt.structure(), rebuilt.environment());
  cdx::BuildMemory own;
  cdx::BuildMemory& memory = streamed ? *streamed->memory : own;
  const auto build = [&](std::unique_ptr<cdx::PageStore> store) {
    if (!keys_taken) return build_file(rebuilt, std::move(store), infos, memory);
    std::vector<const Tag*> tags;
    for (const Tag& tag : streamed->tags) tags.push_back(&tag);
    return write_file(std::move(store), rebuilt.record_count(), tags, memory);
  };
  if (!replacement) {
    // Without a replacement the new file waits in memory until rebuilt() takes it.
    if (!infos.empty()) staged_ = build(std::make_unique<cdx::MemoryStore>());
    return;
  }
  if (infos.empty()) {
    rebuilt.set_structural_index(false);
    replacement->stage_removal(cdx_path_);
    return;
  }
  const std::string staged = replacement->stage(cdx_path_);
  build(cdx::FileStore::open(rebuilt.files()->native(staged), true));
  rebuilt.set_structural_index(true);
}

// Moves to the index that rebuilding() prepared: a cursor takes the staged file from memory, which
// may be none, and a table on disk opens what was swapped in.
void TableIndex::rebuilt(const Table& table) {
  if (!file_ && added_.empty()) return;
  omitted_.clear();
  added_.clear();
  if (table.is_cursor()) {
    file_ = std::move(staged_);
    tags_.clear();
    if (file_) compile_tags(table);
  } else {
    reload(table);
  }
  ++version_;
}

// Runs changes on a copy of the index file and swaps the copy in as one step. Cursors and shared
// tables are changed in place, with before_swap called first. The copy is not owned by a
// shared_ptr, so changes cannot set an order through it.
void TableIndex::change_staged(Table& table, const std::function<void(TableIndex&)>& changes,
                               const std::function<void()>& before_swap) {
  if (table.is_cursor() || !table.exclusive()) {
    before_swap();
    changes(*this);
    return;
  }
  const host::FileSystem& files = *table.files();
  host::FileReplacement replacement(files, detail::rebuild_base(table.path()));
  TableIndex copy;
  copy.staged_copy_ = true;
  if (file_) {
    // Flushed first, because the copy is made from the file and would miss nodes still held in
    // memory.
    save();
    replacement.stage_copy(cdx_path_, cdx_path_);
  }
  copy.cdx_path_ = replacement.stage(cdx_path_);
  if (file_) {
    copy.file_ = CompoundFile::open(cdx::FileStore::open(files.native(copy.cdx_path_), false));
    copy.compile_tags(table);
  }
  // What the changes made before a failure goes in all the same, as it would have in place.
  std::exception_ptr failure;
  try {
    changes(copy);
  } catch (...) {
    failure = std::current_exception();
  }
  // The copy's version moves with each completed change. If none was completed, nothing is swapped
  // and before_swap is not called.
  if (copy.version_ != 0) {
    copy.save();
    const bool kept = copy.file_ != nullptr;
    // Closed before the swap, after noting whether any file remains; if the changes removed the
    // last tag, the removal is staged instead.
    copy.file_.reset();
    copy.tags_.clear();
    if (!kept) replacement.stage_removal(cdx_path_);
    detail::prepare(replacement);
    before_swap();
    // Without the flag the file is not read: it goes after the flag, and comes before it.
    if (!kept && table.has_structural_index()) table.set_structural_index(false);
    detail::commit(replacement);
    reload(table);
    if (kept && !table.has_structural_index()) table.set_structural_index(true);
    ++version_;
  }
  // Raised after the swap, so the caller learns of the failure with the earlier changes already in
  // place.
  if (failure) std::rethrow_exception(failure);
}

void TableIndex::closing(const Table&) {
  release_write();
  if (file_) save();
  staged_.reset();
  file_.reset();
  tags_.clear();
}

void TableIndex::save() {
  if (file_) file_->flush();
}

bool TableIndex::shares_file(const Table& table) const {
  // Nobody else writes the file of a cursor or of a table opened exclusively.
  return file_ && !table.is_cursor() && !table.exclusive();
}

void TableIndex::release_write() {
  if (!write_held_) return;
  // Cleared before the unlock, so an unlock that throws is not tried again.
  write_held_ = false;
  if (file_) file_->store().unlock();
}

// The outermost guard alone locks and refreshes; nested ones just raise the depth, which is
// counted even on the early returns because the destructor lowers it each time.
TableIndex::Guard::Guard(TableIndex& index, const Table& table, bool write) : index_(index) {
  if (index_.guard_depth_++ > 0 || index_.write_held_) return;
  if (!index_.shares_file(table)) return;
  index_.file_->store().lock(write);
  locked_ = true;
  try {
    index_.refresh(table);
  } catch (...) {
    index_.file_->store().unlock();
    // A constructor that throws gets no destructor call, so the depth and the lock are undone by
    // hand.
    --index_.guard_depth_;
    throw;
  }
  index_.checked_.restart();
}

TableIndex::Guard::~Guard() {
  --index_.guard_depth_;
  // The file may be gone by now, as when delete_tag removed the last tag.
  if (locked_ && index_.file_) index_.file_->store().unlock();
}

// The cases answered at once are those in which a Guard takes no lock. Otherwise the caller can
// insist on a check with fresh, or let it wait until the last one has run out.
bool TableIndex::check_due(const Table& table, bool fresh) {
  // Inside another guard, or with nobody else writing the file, there is nothing to check.
  if (guard_depth_ > 0 || write_held_ || !shares_file(table)) return true;
  return fresh || checked_.run_out();
}

TableIndex::CheckedReads::CheckedReads(TableIndex& index) : index_(index) {
  // Raising the depth keeps guards opened during the reads from locking or refreshing. Needs file_
  // to be set.
  ++index_.guard_depth_;
  index_.file_->begin_checked_reads();
}

TableIndex::CheckedReads::~CheckedReads() {
  --index_.guard_depth_;
  // An exception leaving a destructor would end the program, so it stops here.
  try {
    if (index_.file_ && index_.file_->end_checked_reads()) index_.checked_.restart();
  } catch (...) {  // an unlock that fails leaves the lock to the file's close
  }
}

// Does nothing if the file did not change. Otherwise all Tag objects are replaced, which is why
// callers look tags up after taking a Guard and not before.
void TableIndex::refresh(const Table& table) {
  if (!file_ || !file_->refresh()) return;
  // Another open changed the file: its tags may be others now.
  compile_tags(table);
  ++version_;
}

}  // namespace xbase
