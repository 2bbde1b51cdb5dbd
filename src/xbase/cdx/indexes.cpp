#include "xbase/cdx/indexes.h"

#include "xbase/session.h"

namespace xbase {

void Indexes::serve(Session& session) {
  session.on_table_opened([this](Table& table) { attach(table); });
}

void Indexes::attach(Table& table) {
  // Tables that closed left their entries expired; forget them as they are met.
  std::erase_if(attached_, [](const auto& entry) { return entry.second.expired(); });
  attached_[&table] =
      TableIndex::attach(table, rebuild_stale_ ? OnMismatch::rebuild : OnMismatch::refuse);
}

TableIndex& Indexes::of(Table& table) {
  const auto found = attached_.find(&table);
  if (found != attached_.end()) {
    if (auto index = found->second.lock()) return *index;
  }
  attach(table);
  return *attached_.at(&table).lock();
}

}  // namespace xbase
