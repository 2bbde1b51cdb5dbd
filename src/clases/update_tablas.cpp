#include <exception>
#include <functional>

#include "clases/update.h"
#include "host/win_path.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

}  // namespace

void update::descomprimir_archivos_estructuras() {
  try {
    ozip.archivozip = wp::join(carpeta_temporal, archivo_estructuras);
    ozip.directoriodestino = wp::strip_backslash(carpeta_temporal);
    ozip.descomprimir();
  } catch (const std::exception&) {
    // A release without its structures leaves the tables as they are; the table steps say so.
  }
}

namespace {

// A table step between its two status texts. Its failure does not stop the run, so an error
// it raises becomes a line of the run's log.
void paso_tablas(update& motor, wizard_form* form, const std::string& antes,
                 const std::string& despues, const std::function<void()>& paso) {
  motor.actualizar_estado_actualizacion(antes);
  try {
    paso();
  } catch (const std::exception& error) {
    if (form) form->registrar_log(error.what());
  }
  motor.actualizar_estado_actualizacion(despues);
}

}  // namespace

void update::tablas_crear() {
  if (!es_equipo_servidor) return;
  paso_tablas(*this, oform, "Comenzando la creacion de las bases de datos... ",
              "Finalizo la creacion de las base de datos ...", [this] {
                odbf.crear_tablas_nueva_instalacion(carpeta_datos_sistema, carpeta_temporal, true);
              });
}

void update::tablas_actualizar() {
  if (!es_equipo_servidor) return;
  paso_tablas(*this, oform, "Comenzando la actualizacion de las bases de datos... ",
              "Finalizo la actualizacion de las base de datos ...", [this] {
                odbf.actualizar_estructuras_tablas(carpeta_datos_sistema, carpeta_temporal, true);
              });
}

void update::tablas_reindexar() {
  if (!es_equipo_servidor) return;
  paso_tablas(*this, oform, "Iniciando reindexacion de bases ...",
              "Finalizo la reindexacion de tablas ...",
              [this] { odbf.reindexar_tablas(carpeta_datos_sistema); });
}

}  // namespace velmora
