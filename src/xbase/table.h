#pragma once
// One open table: a DBF file with its FPT memo file, or an in-memory cursor with the same
// interface. Walks follow the active order (an index tag) or record order, and skip the rows
// that the environment hides. Every write is told to the attached observers.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/environment.h"
#include "xbase/field.h"
#include "xbase/observer.h"
#include "xbase/record_view.h"
#include "xbase/value.h"

namespace host {
class FileReplacement;
class FileSystem;
}  // namespace host

namespace xbase {

struct StructureChange;
class TableStore;

enum class OpenMode { shared, exclusive };

// A field name with the value to write into it.
using Assignment = std::pair<std::string_view, Value>;
using RowFilter = std::function<bool(const RecordView&)>;

class Table {
 public:
  // Opens a DBF table (0x30, 0x03 or 0xF5 layout) at a Windows path. A table that another
  // open holds exclusively, or that is to be opened exclusively while others hold it, is
  // retried as the environment says and then refused with Error(file_in_use_other); a
  // damaged file is Error(damaged). The environment must outlive the table.
  static Table open(const host::FileSystem& files, std::string_view path, OpenMode mode,
                    const Environment& env);
  // Creates a table (0x30 layout, 0x31 when a column autoincrements; its memo file when a
  // column needs one) and opens it exclusively. An existing file is Error(file_exists) unless
  // `overwrite`.
  static Table create(const host::FileSystem& files, std::string_view path,
                      const std::vector<FieldSpec>& columns, const Environment& env,
                      bool overwrite = false);
  // An in-memory table under `name`.
  static Table cursor(std::string_view name, const std::vector<FieldSpec>& columns,
                      const Environment& env);
  // The table keeps a reference to its environment: a temporary one would dangle.
  static Table open(const host::FileSystem&, std::string_view, OpenMode,
                    const Environment&&) = delete;
  static Table create(const host::FileSystem&, std::string_view, const std::vector<FieldSpec>&,
                      const Environment&&, bool = false) = delete;
  static Table cursor(std::string_view, const std::vector<FieldSpec>&,
                      const Environment&&) = delete;

  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;
  ~Table();

  // --- What the table is ----------------------------------------------------------------
  const std::string& name() const;  // the file's stem as given, or the cursor's name
  const std::string& path() const;  // Windows path of the DBF file; empty for a cursor
  bool is_cursor() const;
  bool exclusive() const;
  const Structure& structure() const;
  const host::FileSystem* files() const;  // null for a cursor
  const Environment& environment() const;
  void set_environment(const Environment& env);
  void set_environment(const Environment&&) = delete;

  // --- Position ----------------------------------------------------------------------------
  // Rows in the file, deleted ones included (RECCOUNT()).
  std::uint32_t record_count() const;
  // Current record number; record_count() + 1 at end of file.
  std::uint32_t recno() const;
  bool eof() const;
  bool bof() const;
  void go_top();
  void go_bottom();
  // Any record number, hidden or not; 0 or beyond the end is Error(record_out_of_range).
  void go_to(std::uint32_t recno);
  // Moves over visible rows in the active order; past the end gives eof(), before the
  // first gives bof() on the first visible row.
  void skip(int rows = 1);

  // Walks the visible rows from the top in the active order, each made current in turn, until
  // `visit` returns false or the end; the fastest way to read a whole table.
  void scan(const std::function<bool(const RecordView&)>& visit);

  // Walk order: an index tag supplied by the index layer, or null for record order.
  void set_order(std::shared_ptr<RecordOrder> order);
  const std::shared_ptr<RecordOrder>& order() const;
  // Rows a walk shows besides the environment's deleted-row rule (SET FILTER).
  void set_filter(RowFilter filter);
  // Whether a row is shown by walks: not hidden as deleted and passing the filter.
  bool visible(const RecordView& row) const;
  // Result of the last search by the index layer (FOUND()).
  bool found() const;
  void set_found(bool found);

  // --- The current record ------------------------------------------------------------------
  RecordView view() const;
  Value get(std::string_view field) const;
  Value get(std::size_t field) const;
  bool deleted() const;
  // Reads any record without moving (index builds); the view lives until the next call.
  RecordView read(std::uint32_t recno) const;

  // --- Writes ------------------------------------------------------------------------------
  // Each write locks the record for its duration when the table is shared and the record is
  // not locked already (Error(record_in_use_other) after the retries).
  void replace(std::string_view field, Value value);
  void replace(std::size_t field, Value value);
  void replace(std::initializer_list<Assignment> values);
  void replace(const std::vector<Assignment>& values);
  // Appends a blank row (autoincrementing columns numbered) and makes it current.
  void append_blank();
  // Appends a row with the given values (INSERT).
  void append(const std::vector<Assignment>& values);
  // Appends a row taking every column that the source row has too (by name, converted to this
  // table's types); autoincrementing columns number themselves.
  void append_from(const RecordView& source);
  void mark_deleted();
  void recall();
  // Removes the rows marked deleted and compacts the memo file; needs exclusive use.
  void pack();
  // Removes every row; needs exclusive use.
  void zap();
  // Writes the header (record count, date of last update) and syncs buffered writes.
  void flush();

  // --- Locks (shared tables; always granted on exclusive ones and cursors) ---------------------
  // With the environment's retries; false when refused.
  bool lock_record(std::uint32_t recno);
  bool lock_file();
  void unlock_record(std::uint32_t recno);
  void unlock_all();
  bool record_locked(std::uint32_t recno) const;
  bool file_locked() const;

  // --- Layers above ------------------------------------------------------------------------
  void attach(std::shared_ptr<TableObserver> observer);
  void detach(const TableObserver* observer);
  // The header flag that says a structural index file lies beside the table.
  bool has_structural_index() const;
  void set_structural_index(bool present);

  // --- Structure ---------------------------------------------------------------------------
  // Rebuilds the table with the change beside the old file and swaps it in with its index as
  // one step; needs exclusive use. Every row and memo is kept; the table is left at the top.
  // When the index cannot be built over the new rows (Error(1884) for a candidate key that
  // now repeats), nothing changes. `memory` (null: none) lends the index build its buffers.
  void alter(const StructureChange& change, cdx::BuildMemory* memory = nullptr);
  // What a structure change, pack or zap leaves once swapped in (the original files, kept
  // until the swap is on the disk) goes at the change's end; after defer_tidying(true), only at
  // tidy() or when the table closes, so that the sync it waits for can come later.
  void defer_tidying(bool defer);
  void tidy();

  // Closes the file, telling the observers; the table is unusable afterwards.
  void close();
  bool is_open() const;

 private:
  struct State;
  explicit Table(std::unique_ptr<State> state);
  void bind_store();
  const char* fetch(std::uint32_t recno, bool sequential);
  void forget_run();
  std::uint32_t step_from(std::uint32_t recno, bool forward);
  bool position_on(std::uint32_t recno, bool forward);
  void at_end();
  void notify(bool before, const RowUpdate& update);
  void fresh_copy(bool locked_now, std::string& into);
  class RowCopies;
  void write_row(RowChange change, const std::string& before, const std::string& after);
  void check_writable(std::size_t field) const;
  std::vector<std::size_t> field_indexes(const std::vector<Assignment>& values) const;
  void replace_fields(std::span<const std::size_t> fields, std::span<const Value* const> values);
  void set_deleted_flag(bool deleted);
  void rebuild(const Structure& target, bool keep_deleted, bool keep_rows,
               const StructureChange* change, cdx::BuildMemory* memory = nullptr);
  // Tells the observers of the new rows in `staged` (see TableObserver::rebuilding).
  void stage_beside(Table& staged, host::FileReplacement* replacement);

  std::unique_ptr<State> state_;
};

}  // namespace xbase
