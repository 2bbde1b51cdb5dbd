#pragma once
// A table opened for one operation in a set of open tables and closed when the operation
// leaves, however it leaves. The caller's selected work area is kept.
#include <string>
#include <string_view>

#include "xbase/session.h"

namespace velmora {

class WorkArea {
 public:
  WorkArea(xbase::Session& session, std::string_view name, std::string alias, bool again = true,
           bool exclusive = false)
      : session_(session), alias_(std::move(alias)) {
    xbase::OpenOptions options;
    options.alias = alias_;
    options.again = again;
    options.select = false;
    options.exclusive = exclusive;
    table_ = &session_.use(name, options);
  }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  ~WorkArea() {
    try {
      session_.close(alias_);
    } catch (...) {
      // The table is gone already; nothing to release.
    }
  }

  xbase::Table& operator*() { return *table_; }
  xbase::Table* operator->() { return table_; }
  const std::string& alias() const { return alias_; }

 private:
  xbase::Session& session_;
  std::string alias_;
  xbase::Table* table_ = nullptr;
};

}  // namespace velmora
