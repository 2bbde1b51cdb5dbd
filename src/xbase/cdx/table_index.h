#pragma once
// The compound index of one open table or cursor: the structural ".cdx" file beside a DBF
// table (memory for a cursor), its tags compiled against the table, kept current through the
// table's observer hook on every append, replace, delete, recall, pack and zap.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/build_memory.h"
#include "xbase/cdx/compound_file.h"
#include "xbase/expr/expression.h"
#include "xbase/observer.h"
#include "xbase/shared_reads.h"
#include "xbase/table.h"

namespace xbase {

// What INDEX ON asks for.
struct TagSpec {
  std::string name;
  std::string key;
  std::string filter;  // empty: every row
  bool descending = false;
  cdx::TagType type = cdx::TagType::regular;
  std::string collation;  // empty: the environment's (SET COLLATE)
};

// A tag as the index reports it, in the words the system compares.
struct TagDescription {
  std::string name;
  std::string key;
  std::string filter;
  std::string type;       // "REGULAR", "UNIQUE", "CANDIDATE"
  std::string order;      // "ASCENDING", "DESCENDING"
  std::string collation;  // "MACHINE", "GENERAL", "SPANISH"
};

enum class SeekResult { found, near, not_found };

// What opening does with a structural index that does not match its table.
enum class OnMismatch {
  refuse,  // Error(index_mismatch)
  rebuild  // its tags are built again from the rows (REINDEX)
};

// Condition numbers of the index layer besides 12 and 114.
namespace index_condition {
inline constexpr int no_order = 26;             // Table has no index order set.
inline constexpr int invalid_key_length = 112;  // Invalid key length.
inline constexpr int tag_not_found = 1683;      // Index tag is not found.
inline constexpr int not_unique = 1884;         // Uniqueness of index is violated.
}  // namespace index_condition

class TagOrder;

class TableIndex final : public TableObserver, public std::enable_shared_from_this<TableIndex> {
 public:
  // Opens the table's structural index when its file exists and attaches it to the table.
  // Error(index_mismatch) when the file does not match the table (another record count, a
  // damaged page); Error(12) when a tag names something the table lacks.
  static std::shared_ptr<TableIndex> attach(Table& table,
                                            OnMismatch on_mismatch = OnMismatch::refuse);

  bool has_file() const { return file_ != nullptr; }
  std::vector<TagDescription> tags() const;
  bool has_tag(std::string_view name) const;

  // Builds a tag over every row, replacing one of that name. Error(12) for a key or filter
  // naming something missing, Error(1884) when a candidate key repeats.
  void create_tag(Table& table, const TagSpec& spec);
  // Error(1683) when there is no such tag. Removing the last tag removes the file.
  void delete_tag(Table& table, std::string_view name);
  void delete_all_tags(Table& table);
  // Rebuilds every tag from the rows (REINDEX), also when the file did not match the table.
  // The new file is complete before the old one is touched (beside it, swapped in as one
  // step, for a table open exclusively): a tag that cannot be built leaves them all as they
  // were.
  void reindex(Table& table);
  // Changes the tags in a copy of the index file beside the table (`changes` makes them
  // through the index it is handed) and swaps the copy in as one step once `before_swap` has
  // returned; a throw from `before_swap` leaves the index as it was. What `changes` made
  // before a throw of its own is swapped in all the same, and the throw goes on. Only a table
  // open exclusively has its changes staged; a shared one has them made in place.
  void change_staged(Table& table, const std::function<void(TableIndex&)>& changes,
                     const std::function<void()>& before_swap);
  // The table's next pack, zap or structure change leaves the tags `omit` out of its index
  // (they are to go anyway, and need not be built again) and builds the tags `add` into it,
  // each one that can be built over the new rows; one that cannot is left out.
  void plan_rebuild(std::vector<std::string> omit, std::vector<TagSpec> add = {});

  // Walks the table in the tag's order (empty name: record order). Error(1683) for an
  // unknown tag.
  void set_order(Table& table, std::string_view tag, std::optional<bool> descending = {});
  // The tag the table is ordered by, empty for record order.
  std::string order_of(const Table& table) const;

  // SEEK on the table's order: the first visible row whose key matches (a prefix of the key
  // when the environment compares texts by prefix). Found: the row is current. Otherwise, with
  // `near`, the row with the nearest following key is current (or end of file); without it,
  // end of file. FOUND() follows the result.
  SeekResult seek(Table& table, const Value& value, bool near = false);

  // Observer hook.
  void changing(const Table& table, const RowUpdate& update) override;
  void changed(const Table& table, const RowUpdate& update) override;
  bool rewriting(const Table& table, const Structure& structure, std::uint32_t rows,
                 cdx::BuildMemory* memory) override;
  void rewritten_row(const Table& table, const char* row) override;
  void rebuilding(const Table& table, Table& rebuilt, host::FileReplacement* replacement) override;
  void rebuilt(const Table& table) override;
  void closing(const Table& table) override;

  // The key a record has in a tag, whether or not the tag's filter takes it.
  std::string key_for(const Table& table, std::string_view tag, std::uint32_t recno);

  // For the orders and the tests.
  struct Tag;
  Tag* tag(std::string_view name);
  cdx::CompoundFile* file() { return file_.get(); }
  // While alive, other opens of a shared table's file neither change it (a read guard) nor
  // read it (a write guard), and this open sees what they wrote before. Nested guards share
  // the outermost one.
  class Guard {
   public:
    Guard(TableIndex& index, const Table& table, bool write);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    TableIndex& index_;
    bool locked_ = false;
  };
  // Runs `f`, which only reads the index. A shared table's file is then locked and checked for
  // other opens' changes only when a node must be read from it, when `fresh` (a walk starts
  // over), or when the last check is older than the reuse interval (shared_reads.h); otherwise
  // `f` reads the nodes this open holds, which another open's change has not touched since
  // that check. So a walk costs a lock per node read or per interval, not per row.
  template <typename F>
  decltype(auto) read(const Table& table, bool fresh, F&& f);
  std::uint64_t version() const { return version_; }

  TableIndex(const TableIndex&) = delete;
  TableIndex& operator=(const TableIndex&) = delete;
  ~TableIndex() override;
  TableIndex();

 private:
  struct Pending;
  void open_file(const Table& table, OnMismatch on_mismatch);
  void ensure_file(const Table& table);
  void compile_tags(const Table& table);
  Tag compile(const Table& table, const cdx::TagInfo& wanted, cdx::TagInfo& info) const;
  Tag compile(const Structure& structure, const Environment& env, const cdx::TagInfo& wanted,
              cdx::TagInfo& info) const;
  // The row's key for the tag, kept in `keys` when the tag's filter takes the row.
  void add_key(const Tag& tag, const RecordView& row, const Environment& env,
               cdx::TagKeys& keys) const;
  // Every row's key for each of the tags (in memory.keys), in one walk over the rows.
  void collect_keys(const Table& table, std::span<const Tag* const> tags,
                    cdx::BuildMemory& memory) const;
  // A tag's keys in (key, record) order (their positions in memory.order), one of each for a
  // unique tag; Error(1884) for a candidate key that repeats.
  cdx::SortedKeys sorted(const cdx::TagInfo& info, const cdx::TagKeys& keys,
                         cdx::BuildMemory& memory) const;
  // A whole new compound file with the tags over the table's rows, written to `store`.
  std::unique_ptr<cdx::CompoundFile> build_file(const Table& table,
                                                std::unique_ptr<cdx::PageStore> store,
                                                const std::vector<cdx::TagInfo>& infos,
                                                cdx::BuildMemory& memory) const;
  // The same from the tags' keys in memory.keys.
  std::unique_ptr<cdx::CompoundFile> write_file(std::unique_ptr<cdx::PageStore> store,
                                                std::uint32_t rows,
                                                std::span<const Tag* const> tags,
                                                cdx::BuildMemory& memory) const;
  // The tags that the next pack, zap or structure change builds, against its new structure.
  std::vector<cdx::TagInfo> planned_tags(const Structure& structure, const Environment& env) const;
  void build_tag(const Table& table, const cdx::TagInfo& info, Tag compiled);
  // What INDEX ON asks for, in the file's terms; Error for a name or collation that is not one.
  cdx::TagInfo wanted_tag(const Table& table, const TagSpec& spec) const;
  cdx::TagInfo wanted_tag(const Environment& env, const TagSpec& spec) const;
  void rebuild_from(const Table& table, const std::vector<cdx::TagInfo>& infos);
  // Reads the table's index file again, after it was swapped.
  void reload(const Table& table);
  void remove_file(const Table& table);
  void save();
  void refresh(const Table& table);
  bool shares_file(const Table& table) const;
  void release_write();
  void collect_changes(const Table& table, const RowUpdate& update);
  std::optional<std::string> key_of(const Tag& tag, const RecordView& row,
                                    const Environment& env) const;
  // Appends the row's key to `keys`; false (nothing appended) when the filter leaves it out.
  bool append_key(const Tag& tag, const RecordView& row, const Environment& env,
                  std::string& keys) const;
  SeekResult seek_on(Table& table, TagOrder& order, const Value& value, bool near);
  // Writes the row's key (the tag's key length) at `out`; false when the filter leaves it out.
  bool write_key(const Tag& tag, const RecordView& row, const Environment& env, char* out) const;
  void insert_key(const Table& table, Tag& tag, const std::string& key, std::uint32_t recno);
  void erase_key(const Table& table, Tag& tag, const std::string& key, std::uint32_t recno);

  std::string cdx_path_;  // Windows path; empty for a cursor
  std::unique_ptr<cdx::CompoundFile> file_;
  // A cursor's new index, built before a rebuild and taken up after it.
  std::unique_ptr<cdx::CompoundFile> staged_;
  // The keys of a rewrite's rows, taken as they were written.
  struct Streamed;
  std::unique_ptr<Streamed> streamed_;
  std::vector<std::string> omitted_;
  std::vector<TagSpec> added_;
  // A staged copy of a table's index file: the table's header is not changed through it.
  bool staged_copy_ = false;
  std::vector<std::unique_ptr<Tag>> tags_;
  std::vector<Pending> pending_;
  // Whether a read must lock and check the file first.
  bool check_due(const Table& table, bool fresh);
  class CheckedReads;

  std::uint64_t version_ = 0;
  int guard_depth_ = 0;
  detail::ReuseClock checked_;  // since the file was last checked under its lock
  // From changing() to changed(): the row's write and the index's change are one step for
  // the other opens of a shared table.
  bool write_held_ = false;
};

// Reads against the nodes held, for as long as it lives (see read()).
class TableIndex::CheckedReads {
 public:
  explicit CheckedReads(TableIndex& index);
  ~CheckedReads();
  CheckedReads(const CheckedReads&) = delete;
  CheckedReads& operator=(const CheckedReads&) = delete;

 private:
  TableIndex& index_;
};

template <typename F>
decltype(auto) TableIndex::read(const Table& table, bool fresh, F&& f) {
  if (!check_due(table, fresh)) {
    try {
      CheckedReads reads(*this);
      return f();
    } catch (const cdx::SnapshotMoved&) {
      // Another open changed the file since this one read it: again, under the lock.
    }
  }
  Guard guard(*this, table, false);
  return f();
}

}  // namespace xbase
