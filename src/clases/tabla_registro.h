#pragma once
// What the backup classes share for their register tables and the tables they prove: a table
// opened again for one operation with its structural index kept current, and values written
// in the form their column takes (the register tables come with the product's files).
#include <memory>
#include <string>
#include <string_view>

#include "clases/work_area.h"
#include "host/clock.h"
#include "xbase/cdx/table_index.h"
#include "xbase/field.h"
#include "xbase/value.h"

namespace velmora {

class TablaIndexada {
 public:
  // Opens the table (a bare name through the search path, or a path) under `alias`; with
  // `completa`, a table whose header names a structural index that is not there is refused,
  // as is a memo file that is missing (host::Error).
  TablaIndexada(xbase::Session& session, std::string_view nombre, std::string alias,
                bool completa = false);

  xbase::Table& operator*() { return *area_; }
  xbase::Table* operator->() { return &*area_; }
  xbase::TableIndex& indice() { return *indice_; }

 private:
  WorkArea area_;
  std::shared_ptr<xbase::TableIndex> indice_;
};

// Values in the form their column takes (the product's tables decide the types of their
// stamp and number columns).
namespace valor_columna {
xbase::Value fechahora(const xbase::Field& campo, const host::DateTime& t);
xbase::Value numero(const xbase::Field& campo, long long n);
}  // namespace valor_columna

}  // namespace velmora
