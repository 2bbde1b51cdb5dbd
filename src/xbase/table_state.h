#pragma once
// What a Table holds, shared by the files that implement its parts (navigation and writes,
// rebuilds).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/replacement.h"
#include "xbase/table.h"
#include "xbase/table_store.h"

namespace xbase {

struct Table::State {
  std::string name;
  std::string path;         // Windows path; empty for a cursor
  std::string native_path;  // of the DBF file
  std::string memo_native_path;
  const host::FileSystem* files = nullptr;
  const Environment* env = nullptr;
  std::unique_ptr<detail::TableStore> store;
  // Taken from the store once, as walks need them for every row.
  const Structure* structure = nullptr;
  const MemoSource* memos = nullptr;
  std::uint32_t record_length = 0;
  std::string blank;  // a new row before any value is written
  bool cursor = false;

  std::uint32_t recno = 0;  // count + 1 at end of file
  const char* current = nullptr;
  // Records the store holds one after the other in memory, so a walk finds the next one
  // without asking the store.
  const char* run = nullptr;
  std::uint32_t run_first = 0;
  std::uint32_t run_rows = 0;
  bool bof = false;
  bool eof = true;
  bool found = false;
  std::set<std::uint32_t> locked;  // records this table locked
  bool file_locked = false;
  // The record before and after a write, kept from write to write (Table::RowCopies).
  std::string row_before;
  std::string row_after;
  bool writing = false;

  // Structure changes swapped in whose originals are still to go (see Table::tidy()).
  bool defer_tidying = false;
  std::vector<std::unique_ptr<host::FileReplacement>> swapped;

  std::vector<std::shared_ptr<TableObserver>> observers;
  std::shared_ptr<RecordOrder> order;
  RowFilter filter;
};

}  // namespace xbase
