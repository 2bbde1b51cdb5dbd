#include <exception>
#include <functional>

#include "clases/update.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

// The logs where the structure engine writes a block for each failure it meets.
constexpr std::string_view kRegistrosError[] = {"actualizacion_err.txt", "actualizacion_err2.txt"};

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

// A table step between its two status texts. An error it raises becomes a line of the run's
// log and marks the step as failed.
void paso_tablas(update& motor, wizard_form* form, bool& fallo, const std::string& antes,
                 const std::string& despues, const std::function<void()>& paso) {
  motor.actualizar_estado_actualizacion(antes);
  try {
    paso();
  } catch (const std::exception& error) {
    fallo = true;
    if (form) form->registrar_log(error.what());
  }
  motor.actualizar_estado_actualizacion(despues);
}

}  // namespace

void update::tablas_crear() {
  if (!es_equipo_servidor) return;
  paso_tablas(*this, oform, falla_tablas_, "Comenzando la creacion de las bases de datos... ",
              "Finalizo la creacion de las base de datos ...", [this] {
                odbf.crear_tablas_nueva_instalacion(carpeta_datos_sistema, carpeta_temporal, true);
              });
}

void update::tablas_actualizar() {
  if (!es_equipo_servidor) return;
  paso_tablas(*this, oform, falla_tablas_, "Comenzando la actualizacion de las bases de datos... ",
              "Finalizo la actualizacion de las base de datos ...", [this] {
                odbf.actualizar_estructuras_tablas(carpeta_datos_sistema, carpeta_temporal, true);
              });
}

void update::tablas_reindexar() {
  if (!es_equipo_servidor) return;
  paso_tablas(*this, oform, falla_tablas_, "Iniciando reindexacion de bases ...",
              "Finalizo la reindexacion de tablas ...", [this] {
                if (!odbf.reindexar_tablas(carpeta_datos_sistema))
                  throw host::Error("No se pudieron reindexar todas las tablas");
              });
}

std::uintmax_t update::tamanio_registros_error() const {
  const host::FileSystem& files = run_.host.files();
  std::uintmax_t bytes = 0;
  for (std::string_view archivo : kRegistrosError) {
    const std::string ruta = en_carpeta_actual(archivo);
    if (files.file_exists(ruta)) bytes += files.file_size(ruta);
  }
  return bytes;
}

bool update::actualizar_tablas(int tipo) {
  log("Preparando la actualizacion de la base de datos");
  descomprimir_archivos_estructuras();
  // The start decided on a workstation: no structures were fetched and no table step acts.
  if (!es_equipo_servidor) {
    log("Teminadas las tareas asociadas a las base de datos");
    return true;
  }
  // Without every reference table the structure engine would change nothing, or only part.
  const host::FileSystem& files = run_.host.files();
  for (std::string_view tabla : tablas_referencia) {
    if (!files.file_exists(wp::join(carpeta_temporal, tabla))) {
      log("No se encuentran las estructuras de la nueva version (" + std::string(tabla) +
          "), las tablas no se actualizaron");
      return false;
    }
  }

  const std::uintmax_t errores_antes = tamanio_registros_error();
  falla_tablas_ = false;
  if (tipo == setup_tipo_new) {
    tablas_crear();
  } else {
    tablas_actualizar();
    tablas_reindexar();
  }
  if (falla_tablas_ || tamanio_registros_error() != errores_antes) {
    log("La actualizacion de las tablas termino con errores (actualizacion_err.txt)");
    return false;
  }
  log("Teminadas las tareas asociadas a las base de datos");
  return true;
}

}  // namespace velmora
