// The in-use probe: can every table of a folder be opened for exclusive use right now? Only
// the use is probed: a stale index is the re-index's business, not a sign of another user.
#include "clases/dbf.h"
#include "clases/dbf_comun.h"
#include "host/host.h"
#include "run_context.h"
#include "xbase/session.h"

namespace velmora {

bool dbf::hay_tablas_abiertas(std::string_view tccarpeta) {
  xbase::Session& s = sesion();
  const std::string carpeta = estructuras::carpeta_con_barra(tccarpeta);
  const std::string listada = carpeta.empty() ? s.default_folder() : carpeta;
  for (const std::string& archivo : estructuras::archivos_dbf(run_.host.files(), listada)) {
    if (estructuras::es_tabla_recursos(archivo)) continue;
    try {
      const std::string alias = nuevo_alias();
      estructuras::cierre al_salir(s, alias);
      abrir(estructuras::carpeta_con_barra(listada) + archivo, alias, true);
    } catch (const std::exception&) {
      return true;
    }
  }
  return false;
}

bool dbf::hay_tablas_abiertas_bkp(std::string_view /*tccarpeta*/) {
  xbase::Session& s = sesion();
  const bool ya_abierta = s.used("TABLAS");
  struct cerrar_tablas_al_final {
    xbase::Session& s;
    ~cerrar_tablas_al_final() { estructuras::cerrar_si_abierta(s, "TABLAS"); }
  } al_final{s};
  if (!ya_abierta) {
    xbase::OpenOptions opciones;
    opciones.alias = "TABLAS";
    opciones.exclusive = false;
    opciones.select = false;
    s.use("TABLAS", opciones);
  }
  for (const std::string& nombre : estructuras::leer_tablas(s.table("TABLAS"))) {
    if (nombre.empty() || estructuras::es_tabla_recursos(nombre) ||
        !estructuras::nombre_de_tabla_seguro(nombre)) {
      continue;
    }
    try {
      const std::string alias = nuevo_alias();
      estructuras::cierre al_salir(s, alias);
      abrir(nombre, alias, true);
    } catch (const std::exception&) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
