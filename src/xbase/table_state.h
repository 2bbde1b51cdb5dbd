#pragma once
// What a Table holds, shared by the files that implement its parts (navigation and writes,
// rebuilds).
#include <memory>
#include <set>
#include <string>
#include <vector>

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
  bool cursor = false;

  std::uint32_t recno = 0;  // count + 1 at end of file
  const char* current = nullptr;
  bool bof = false;
  bool eof = true;
  bool found = false;
  std::set<std::uint32_t> locked;  // records this table locked
  bool file_locked = false;

  std::vector<std::shared_ptr<TableObserver>> observers;
  std::shared_ptr<RecordOrder> order;
  RowFilter filter;
};

}  // namespace xbase
