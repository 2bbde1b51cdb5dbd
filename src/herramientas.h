#pragma once
// The helper object `tool`: the working environment of a set of open tables, fresh work-area
// names, and a few folder and settings helpers for the product.
#include <optional>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace velmora {

struct RunContext;

class herramientas {
 public:
  explicit herramientas(RunContext& run) : run_(run) {}

  // Switches to the set of open tables when it exists (otherwise keeps the current one) and
  // applies the working environment to the set in force.
  void seteo(std::optional<int> lnsesion = std::nullopt);
  // "A002_" and 8 letters and digits, different on every call of the run.
  std::string generar_alias();
  // The Windows temporary folder; empty when unknown.
  std::string obtener_carpeta_temporal() const;
  // The running program's folder, with a trailing backslash.
  std::string get_exe_folder() const;
  // Writes the value into the type column of the first row named `tcnombre` (trimmed, upper
  // case) of a table with the layout of PARAMETROS. True only when a row was written.
  bool parametro_escribir(std::string_view tcnombre, const xbase::Value& levalor,
                          std::string_view tabla = "PARAMETROS");

  // The sales module's number: the product sets it; this program never does.
  std::optional<int> modulo_venta;

 private:
  RunContext& run_;
};

}  // namespace velmora
