#pragma once
// Hooks for the layers built over tables (compound indexes): they hear of every change to a
// table's rows and may supply the order in which the table is walked.
#include <cstdint>

namespace xbase {

class Table;

enum class RowChange { append, replace, remove, recall };

// Told of every change, in this order: changing() with the table still holding the old record
// (not called for append), the write, changed() with the new record current. A throw from
// changing() stops the write (a uniqueness violation), leaving the row as it was.
class TableObserver {
 public:
  virtual ~TableObserver() = default;
  virtual void changing(const Table& table, std::uint32_t recno, RowChange change) {
    (void)table, (void)recno, (void)change;
  }
  virtual void changed(const Table& table, std::uint32_t recno, RowChange change) {
    (void)table, (void)recno, (void)change;
  }
  // After pack, zap or a structure change: every record number may have changed.
  virtual void rebuilt(const Table& table) { (void)table; }
  // The table is about to close (or to be replaced by a structure change).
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
