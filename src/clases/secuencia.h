#pragma once
// The numbered journals of the data folder (LOGS, BLOQUEOS, BACKUPS): a shared table opened with
// its structural index for one operation, whose rows carry a 10-digit text `ID` drawn as the
// highest one plus one. Drawing and appending happen under the table lock, so two machines
// writing at the same moment never draw the same number.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clases/work_area.h"
#include "xbase/table.h"

namespace xbase {
class TableIndex;
}

namespace velmora {

// `n` as ten digits with leading zeros.
std::string id_de_secuencia(std::int64_t n);

class tabla_numerada {
 public:
  // Opens the table shared under `alias`; throws as the table engine does (missing file, table
  // held exclusively elsewhere). Its structural index is attached at the first table lock,
  // and every write must happen under that lock.
  tabla_numerada(xbase::Session& sesion, std::string_view nombre, std::string alias);
  tabla_numerada(const tabla_numerada&) = delete;
  tabla_numerada& operator=(const tabla_numerada&) = delete;
  ~tabla_numerada();

  xbase::Table& operator*() { return *area_; }
  xbase::Table* operator->() { return &*area_; }

  // Runs `cuerpo` holding the table lock, released however it leaves; throws when the lock
  // cannot be had or the index does not match the table.
  void con_tabla_bloqueada(const std::function<void()>& cuerpo);
  // The number after the highest `ID` of the rows not marked deleted (tag `ID`); the first is 1.
  // Only under the table lock.
  std::string siguiente_id();
  // Appends one row with the next `ID` under the table lock and returns that `ID`.
  std::string agregar(std::vector<xbase::Assignment> valores);

 private:
  WorkArea area_;
  std::shared_ptr<xbase::TableIndex> indice_;
};

}  // namespace velmora
