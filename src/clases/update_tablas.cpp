#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "clases/update.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "xbase/environment.h"
#include "xbase/table.h"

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

namespace {

// The fields of a table, by name.
std::vector<std::string> campos_de(const host::FileSystem& files, const std::string& ruta,
                                   const xbase::Environment& entorno) {
  xbase::Table tabla = xbase::Table::open(files, ruta, xbase::OpenMode::shared, entorno);
  std::vector<std::string> nombres;
  for (const xbase::Field& campo : tabla.structure().fields()) nombres.push_back(campo.name);
  tabla.close();
  return nombres;
}

}  // namespace

std::string update::tabla_sin_estructura() const {
  const host::FileSystem& files = run_.host.files();
  const xbase::Environment entorno;
  xbase::Table tablas = xbase::Table::open(files, wp::join(carpeta_temporal, "TABLAS.DBF"),
                                           xbase::OpenMode::shared, entorno);
  const std::vector<std::string> nombres = estructuras::leer_tablas(tablas);
  tablas.close();
  xbase::Table campos = xbase::Table::open(files, wp::join(carpeta_temporal, "CAMPOS.DBF"),
                                           xbase::OpenMode::shared, entorno);
  const std::vector<estructuras::campo_referencia> columnas = estructuras::leer_campos(campos);
  campos.close();

  for (const std::string& nombre : nombres) {
    if (nombre.empty() || dbf::esarchivoespecial(nombre) ||
        !estructuras::nombre_de_tabla_seguro(nombre))
      continue;
    const std::string ruta = wp::add_backslash(carpeta_datos_sistema) + nombre;
    if (!files.file_exists(ruta)) return nombre;
    const std::vector<std::string> presentes = campos_de(files, ruta, entorno);
    for (const estructuras::campo_referencia& columna : columnas) {
      if (!estructuras::mismo_nombre(columna.tabla, nombre)) continue;
      const bool esta = std::any_of(presentes.begin(), presentes.end(), [&](const auto& campo) {
        return estructuras::mismo_nombre(campo, columna.nombre);
      });
      if (!esta) return nombre + " (" + columna.nombre + ")";
    }
  }
  return {};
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

  falla_tablas_ = false;
  if (tipo == setup_tipo_new) {
    tablas_crear();
  } else {
    tablas_actualizar();
    tablas_reindexar();
  }
  // The structure engine reports a failure and goes on: what counts is where the tables are.
  std::string pendiente;
  try {
    pendiente = tabla_sin_estructura();
  } catch (const std::exception& error) {
    pendiente = error.what();
  }
  if (falla_tablas_ || !pendiente.empty()) {
    log("Las tablas no quedaron con la estructura de la nueva version" +
        (pendiente.empty() ? std::string() : ": " + pendiente));
    return false;
  }
  log("Teminadas las tareas asociadas a las base de datos");
  return true;
}

}  // namespace velmora
