#include "formularios.h"

#include "herramientas.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {

vacio::vacio() {
  propiedades_.emplace("entorno", xbase::Value(false));
}

bool vacio::es_nombre_valido(std::string_view nombre) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (nombre.empty() || !letter(nombre.front())) return false;
  for (char c : nombre)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool vacio::agregar_propiedad(std::string_view nombre, xbase::Value valor) {
  if (!es_nombre_valido(nombre)) return false;
  propiedades_.insert_or_assign(host::winpath::lower(nombre), std::move(valor));
  return true;
}

bool vacio::tiene(std::string_view nombre) const {
  return propiedad(nombre) != nullptr;
}

const xbase::Value* vacio::propiedad(std::string_view nombre) const {
  const auto it = propiedades_.find(host::winpath::lower(nombre));
  return it == propiedades_.end() ? nullptr : &it->second;
}

frmprincipal::frmprincipal(RunContext& run)
    : run_(run), anterior_(run.sessions.current_number()), datasessionid_(run.sessions.create()) {
  herramientas local(run_);
  (run_.tool ? *run_.tool : local).seteo(datasessionid_);
  // Loading a form with a private set of open tables leaves its creator's set current: the
  // form's own set is in force only while the form's code runs.
  run_.sessions.set_current(anterior_);
}

frmprincipal::~frmprincipal() {
  cerrar();
}

void frmprincipal::cerrar() {
  if (datasessionid_ == 0) return;
  run_.sessions.release(datasessionid_);
  run_.sessions.set_current(anterior_);
  datasessionid_ = 0;
}

}  // namespace velmora
