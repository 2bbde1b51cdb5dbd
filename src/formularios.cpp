#include "formularios.h"

#include "herramientas.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {

vacio::vacio() {
  agregar_propiedad("entorno", xbase::Value(false));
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
  std::string clave = host::winpath::lower(nombre);
  if (const auto it = posicion_.find(clave); it != posicion_.end()) {
    propiedades_[it->second].second = std::move(valor);
    return true;
  }
  posicion_.emplace(clave, propiedades_.size());
  propiedades_.emplace_back(std::move(clave), std::move(valor));
  return true;
}

bool vacio::tiene(std::string_view nombre) const {
  return propiedad(nombre) != nullptr;
}

const xbase::Value* vacio::propiedad(std::string_view nombre) const {
  const auto it = posicion_.find(host::winpath::lower(nombre));
  return it == posicion_.end() ? nullptr : &propiedades_[it->second].second;
}

char boton_comando::tecla() const {
  const auto marca = caption.find("\\<");
  if (marca == std::string_view::npos || marca + 2 >= caption.size()) return '\0';
  const char c = caption[marca + 2];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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
