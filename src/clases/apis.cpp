/*
 * Answers each question by asking the host for its facts at the time of the call, then trims the
 * paths to the form callers expect.
 */
#include "clases/apis.h"

#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {

bool apis::hay_conexion_internet() const {
  return run_.host.facts().internet;
}

std::string apis::obtener_carpeta_system() const {
  return host::winpath::strip_backslash(run_.host.facts().system_folder);
}

std::string apis::obtener_carpeta_programas() const {
  // An unset variable becomes an empty string here, not an error.
  return host::winpath::strip_backslash(
      run_.host.facts().variable("PROGRAMFILES").value_or(std::string()));
}

bool apis::sistema_operativo_64_bits() const {
  return run_.host.facts().is_64bit;
}

std::string apis::sistema_operativo_unidad() const {
  auto expanded = run_.host.facts().expand("%SystemRoot%");
  // An expansion that failed keeps the variable's name: no drive then.
  if (expanded.size() < 2 || expanded.front() == '%') return {};
  // Keeps the first two characters: "C:\Windows" gives "C:".
  return expanded.substr(0, 2);
}

}  // namespace velmora
