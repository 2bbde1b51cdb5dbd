#pragma once
// The index layer of a run: it attaches the structural index to every table and cursor that a
// session opens, and finds it again for the callers that build tags, set orders and seek.
#include <map>
#include <memory>

#include "xbase/cdx/table_index.h"

namespace xbase {

class Session;

class Indexes {
 public:
  // Makes the session open each table's structural index (Error(index_mismatch) from the
  // open when it does not match). The session must not outlive this object.
  void serve(Session& session);

  // The index of an open table; one is attached when the table has none yet.
  TableIndex& of(Table& table);

  // While set, an index that does not match its table is rebuilt on open (REINDEX of a
  // damaged or stale file) instead of refused.
  void set_rebuild_stale(bool rebuild) { rebuild_stale_ = rebuild; }

  void attach(Table& table);

 private:
  std::map<const Table*, std::weak_ptr<TableIndex>> attached_;
  bool rebuild_stale_ = false;
};

}  // namespace xbase
