#include "clases/dbf_comun.h"

#include "clases/dbf_referencia.h"
#include "host/files.h"
#include "xbase/session.h"

namespace velmora::estructuras {

std::string carpeta_con_barra(std::string_view carpeta) {
  std::string limpia = recortar(carpeta);
  if (!limpia.empty() && limpia.back() != '\\') limpia += '\\';
  return limpia;
}

std::vector<std::string> archivos_dbf(const host::FileSystem& files, std::string_view carpeta) {
  std::vector<std::string> nombres;
  try {
    for (const host::DirEntry& entrada : files.list(carpeta, "*.DBF")) {
      if (!entrada.is_folder) nombres.push_back(entrada.name);
    }
  } catch (const std::exception&) {
    nombres.clear();
  }
  return nombres;
}

bool en_lista(const std::vector<std::string>& nombres, std::string_view nombre) {
  for (const std::string& uno : nombres) {
    if (mismo_nombre(uno, nombre)) return true;
  }
  return false;
}

entorno_de_corrida::entorno_de_corrida(xbase::Environment& env, bool ocultar_borrados)
    : env_(env), exact_(env.exact), deleted_hidden_(env.deleted_hidden) {
  env_.exact = true;
  if (ocultar_borrados) env_.deleted_hidden = true;
}

entorno_de_corrida::~entorno_de_corrida() {
  env_.exact = exact_;
  env_.deleted_hidden = deleted_hidden_;
}

cierre::~cierre() {
  cerrar_si_abierta(sesion_, alias_);
}

void cerrar_si_abierta(xbase::Session& sesion, std::string_view alias) noexcept {
  try {
    if (!alias.empty() && sesion.used(alias)) sesion.close(alias);
  } catch (const std::exception&) {
    // Cleanup on the way out of an operation: nothing more can be done with the table.
  }
}

}  // namespace velmora::estructuras
