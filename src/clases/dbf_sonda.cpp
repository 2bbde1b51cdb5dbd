// The in-use probe: can every table of a folder be opened for exclusive use right now?
#include "clases/dbf.h"
#include "clases/dbf_comun.h"
#include "clases/dbf_etiquetas.h"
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
      estructuras::tabla_indexada tabla(s, estructuras::carpeta_con_barra(listada) + archivo,
                                        nuevo_alias(), true);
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
      estructuras::tabla_indexada tabla(s, nombre, nuevo_alias(), true);
    } catch (const std::exception&) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
