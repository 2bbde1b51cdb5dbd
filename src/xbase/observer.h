#pragma once
// Hooks for the layers built over tables (compound indexes): they hear of every change to a
// table's rows and may supply the order in which the table is walked.
#include <cstdint>

#include "xbase/record_view.h"

namespace host {
class FileReplacement;
}

namespace xbase {

class Table;
namespace cdx {
struct BuildMemory;
}

enum class RowChange { append, replace, remove, recall };

// One row's change. `before` has no record for an append; `after` holds the row as it will be
// (memo contents included), `before` as it was.
struct RowUpdate {
  RowChange change;
  std::uint32_t recno;
  RecordView before;
  RecordView after;
};

// Told of every change: changing() before the row is written (a throw, such as a uniqueness
// violation, stops the write and leaves the row as it was), changed() once it is written.
class TableObserver {
 public:
  virtual ~TableObserver() = default;
  virtual void changing(const Table& table, const RowUpdate& update) { (void)table, (void)update; }
  virtual void changed(const Table& table, const RowUpdate& update) { (void)table, (void)update; }
  // Pack, zap or a structure change is about to write the new table's rows (at most `rows`),
  // laid out as `structure`. A layer that builds what goes beside the table from them may
  // take them as they are written (true) rather than read the new table back.
  // `memory` (null: none) is the rewriter's to lend to such builds, table after table.
  virtual bool rewriting(const Table& table, const Structure& structure, std::uint32_t rows,
                         cdx::BuildMemory* memory) {
    (void)table, (void)structure, (void)rows, (void)memory;
    return false;
  }
  // One row of the new table as written, in record order from the first; rows that the change
  // leaves out are not shown.
  virtual void rewritten_row(const Table& table, const char* row) { (void)table, (void)row; }
  // Pack, zap or a structure change, before the new table takes the old one's place: `rebuilt`
  // holds the new rows, and what the layer keeps beside the table (its index) is built over
  // them and staged in `replacement` (null for a cursor), to be swapped in with the table. A
  // throw cancels the change, leaving the table and everything beside it as they were.
  virtual void rebuilding(const Table& table, Table& rebuilt, host::FileReplacement* replacement) {
    (void)table, (void)rebuilt, (void)replacement;
  }
  // Once everything that goes with the change is built and ready on the disk, just before it
  // takes the old one's place (a throw still cancels it).
  virtual void swapping(const Table& table) { (void)table; }
  // After the change is in: every record number may have changed.
  virtual void rebuilt(const Table& table) { (void)table; }
  // The table is about to close.
  virtual void closing(const Table& table) { (void)table; }
};

// A walk over record numbers in some order (an index tag). 0 means "no further record".
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual std::uint32_t first() = 0;
  virtual std::uint32_t last() = 0;
  virtual std::uint32_t next(std::uint32_t recno) = 0;
  virtual std::uint32_t previous(std::uint32_t recno) = 0;
};

}  // namespace xbase
