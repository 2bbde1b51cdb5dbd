#pragma once
// A data folder on a test host, with helpers to make tables and walk them in an order.
#include <string>
#include <vector>

#include "fixtures/test_host.h"
#include "xbase/cdx/table_index.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace xbase::testing_index {

class IndexFixture {
 public:
  IndexFixture() : env_(Environment::working()) {
    env_.exclusive = true;
    files().make_folders("C:\\datos");
  }
  const host::FileSystem& files() { return host_.host().files(); }
  host::Host& host() { return host_.host(); }
  Environment& env() { return env_; }

  Table create(const std::string& name, const std::vector<FieldSpec>& columns) {
    return Table::create(files(), "C:\\datos\\" + name, columns, env_, true);
  }
  Table open(const std::string& name) {
    return Table::open(files(), "C:\\datos\\" + name, OpenMode::exclusive, env_);
  }

  // Record numbers of the visible rows in the table's order.
  static std::vector<std::uint32_t> walk(Table& table) {
    std::vector<std::uint32_t> out;
    for (table.go_top(); !table.eof(); table.skip(1)) out.push_back(table.recno());
    return out;
  }
  // The same, walked from the last row backwards (and given in forward order).
  static std::vector<std::uint32_t> walk_back(Table& table) {
    std::vector<std::uint32_t> out;
    for (table.go_bottom(); !table.eof() && !table.bof(); table.skip(-1))
      out.insert(out.begin(), table.recno());
    return out;
  }

 private:
  testsupport::TestHost host_;
  Environment env_;
};

}  // namespace xbase::testing_index
