/*
 * Keeps the workstation's settings in a small table whose values are stored encrypted: its number,
 * its role, the link to the central machine and the first-login flag. The methods open the table
 * for their own use and most give up when it has no record. obtener_datos loads the decrypted
 * values into the members, which actualizar_datos writes back and hay_conexion_a_central uses to
 * connect. crear_archivo_config builds the table anew.
 */
#include "clases/config.h"

#include <vector>

#include "clases/app.h"
#include "clases/cryp.h"
#include "clases/tabla_cifrada.h"
#include "clases/text.h"
#include "clases/unidades_red.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

using tabla_cifrada::almacenado;
using tabla_cifrada::cabe;
using tabla_cifrada::leer;
using tabla_cifrada::tiene_registro;

struct Campo {
  const char* nombre;
  int ancho;
};

// The widths must hold the encrypted text, not the plain value. tiene_config_viejo tests for some
// of these names, so a column it looks for has to stay in this list.
constexpr Campo kCampos[] = {{"PUESTO", 3},     {"SERVIDOR", 1},     {"SERVERNAME", 20},
                             {"SERVERIP", 20},  {"SERVERPASS", 100}, {"SERVERUSER", 35},
                             {"UNIDADRED", 10}, {"INGRESO", 3}};

}  // namespace

// Opens under a newly generated alias, so it does not collide with a work area already in use. The
// file must exist, which most callers test first with tiene_archivo_config.
WorkArea config::abrir() {
  return WorkArea(run_.session(), ubicacionarchivoconfig, herramientas(run_).generar_alias());
}

void config::mensaje(const std::string& texto) {
  run_.dialogs.message_box(texto);
}

bool config::tiene_archivo_config() {
  return !ubicacionarchivoconfig.empty() && run_.host.files().file_exists(ubicacionarchivoconfig);
}

// A missing file gives false, the same as a missing column. The fixed alias is used only while it
// is free; names are compared without regard to case.
bool config::existe_campo(std::string_view tccampo, std::string_view tctabla) {
  if (!run_.host.files().file_exists(tctabla)) return false;
  xbase::Session& session = run_.session();
  WorkArea auxiliar(
      session, tctabla,
      session.used("auxiliar") ? herramientas(run_).generar_alias() : std::string("auxiliar"));
  for (const auto& campo : auxiliar->structure().fields())
    if (host::winpath::iequals(campo.name, tccampo)) return true;
  return false;
}

bool config::hay_registro_o_avisa(WorkArea& tabla) {
  if (tiene_registro(*tabla)) return true;
  mensaje("No se configuro la aplicación");
  return false;
}

// The role is decrypted only when something is stored. An empty SERVIDOR, as in a newly created
// file, means this is not the central machine.
bool config::es_equipo_central() {
  if (!tiene_archivo_config()) {
    mensaje("No existe el archivo de configuracion");
    return false;
  }
  WorkArea tabla = abrir();
  if (!hay_registro_o_avisa(tabla)) return false;
  const std::string rol = almacenado(*tabla, "SERVIDOR");
  return !rol.empty() && cryp(run_).desencriptar(rol) == "1";
}

// An empty flag counts as a first login, like "0". The answer changes once marcar_ingreso has
// stored "1".
bool config::es_primer_ingreso() {
  if (!tiene_archivo_config()) {
    mensaje("No existe el archivo de configuracion");
    return false;
  }
  WorkArea tabla = abrir();
  if (!hay_registro_o_avisa(tabla)) return false;
  const std::string valor = leer(*tabla, cryp(run_), "INGRESO");
  return valor == "0" || valor.empty();
}

// The central machine needs no link data, so it passes at once. For the others it is enough that
// the four columns are not empty: the values are neither decrypted nor tried.
bool config::configuro_datos_conexion() {
  if (es_equipo_central()) return true;
  try {
    WorkArea tabla = abrir();
    if (!tiene_registro(*tabla)) return false;
    for (const char* campo : {"SERVERNAME", "SERVERPASS", "SERVERUSER", "UNIDADRED"})
      if (almacenado(*tabla, campo).empty()) return false;
    return true;
  } catch (const host::Error& e) {
    // A table that cannot be read holds no link data.
    mensaje(e.what());
    return false;
  }
}

bool config::obtener_datos() {
  // Cleared before any test, so a call that returns false leaves no values from an earlier load.
  servername = serveruser = serverpass = unidadred = puesto = servidor = serverip = {};
  ingreso = std::string();
  if (!tiene_archivo_config()) return false;
  WorkArea tabla = abrir();
  if (!tiene_registro(*tabla)) return false;
  const cryp cifra(run_);
  puesto = leer(*tabla, cifra, "PUESTO");
  servidor = leer(*tabla, cifra, "SERVIDOR");
  servername = leer(*tabla, cifra, "SERVERNAME");
  serverip = leer(*tabla, cifra, "SERVERIP");
  serverpass = leer(*tabla, cifra, "SERVERPASS");
  serveruser = leer(*tabla, cifra, "SERVERUSER");
  unidadred = leer(*tabla, cifra, "UNIDADRED");
  ingreso = leer(*tabla, cifra, "INGRESO");
  return true;
}

// PUESTO, SERVIDOR and SERVERIP are written from the members and not from arguments, so
// obtener_datos has to run first or the stored ones are replaced by whatever the members hold. On
// a refused value error_mensaje has the reason.
bool config::actualizar_datos(const std::string& tcservername, const std::string& tcserveruser,
                              const std::string& tcserverpass, const std::string& tcunidadred) {
  error_mensaje.clear();
  if (!tiene_archivo_config()) return false;
  WorkArea tabla = abrir();
  if (!tiene_registro(*tabla)) return false;
  const cryp cifra(run_);
  std::vector<std::pair<std::string_view, std::string>> valores = {
      {"SERVERNAME", tcservername}, {"SERVERUSER", tcserveruser}, {"SERVERPASS", tcserverpass},
      {"UNIDADRED", tcunidadred},   {"PUESTO", puesto},           {"SERVIDOR", servidor},
      {"SERVERIP", serverip}};
  // A flag that was never read keeps its stored value.
  if (ingreso) valores.emplace_back("INGRESO", *ingreso);
  // A value that cannot be stored refuses the whole rewrite, and says why.
  const auto cambios = tabla_cifrada::cifrar(*tabla, cifra, valores, error_mensaje);
  if (!cambios) return false;
  // All the encrypted values go in with one call, after every one of them has been accepted.
  tabla->replace(*cambios);
  return true;
}

// Tries the stored drive first and maps a new one only when that drive is not connected. It
// reloads the members from the file, so unsaved changes in them are lost.
bool config::hay_conexion_a_central() {
  error_mensaje.clear();
  if (!tiene_archivo_config() || !obtener_datos()) return false;
  if (!run_.crear_red) return false;  // no network class to reach the central machine
  const auto red = run_.crear_red(run_);
  if (!unidadred.empty() && red->esta_unidad_conectada(unidadred)) return true;

  // The share's name comes from the application object when there is one; the fixed name serves
  // when there is none.
  const std::string recurso =
      run_.oapp ? run_.oapp->recurso_compartido_datos_server : std::string("velm_data");
  std::string unidad;
  if (!red->conectar_unidad_red(servername, serveruser, serverpass, recurso, unidad, error_mensaje))
    return false;
  // A mapping that does not reach the data folder is no link.
  if (!red->esta_unidad_conectada(unidad)) return false;
  // Stores the drive just mapped, so the next call reads it back and finds it connected without
  // mapping another.
  actualizar_unidad_conexion_server(unidad);
  return true;
}

// Copies the role and the workstation number into the run context for code that reads them there.
// Without a record both keep their earlier values.
void config::cargar_variables_compatibilidad() {
  WorkArea tabla = abrir();
  if (!tiene_registro(*tabla)) return;
  const cryp cifra(run_);
  run_.pc_datos_servidor = text::trim(leer(*tabla, cifra, "SERVIDOR"));
  run_.pc_datos_puesto = text::trim(leer(*tabla, cifra, "PUESTO"));
}

// One missing column is enough to call the layout old. A file that does not exist also gives true,
// because existe_campo finds no column in it.
bool config::tiene_config_viejo() {
  for (const char* campo : {"INGRESO", "SERVERUSER", "SERVERPASS", "UNIDADRED"})
    if (!existe_campo(campo, ubicacionarchivoconfig)) return true;
  return false;
}

void config::borrar_config_viejo() {
  if (tiene_archivo_config()) run_.host.files().remove_file(ubicacionarchivoconfig);
}

// Starts by deleting the existing file, so its settings are lost. The new record holds just
// workstation "001" and flag "0": es_primer_ingreso is then true, and no role or link is set.
void config::crear_archivo_config() {
  borrar_config_viejo();
  std::vector<xbase::FieldSpec> columnas;
  for (const Campo& campo : kCampos)
    columnas.push_back(
        {.name = campo.nombre, .type = xbase::FieldType::character, .width = campo.ancho});
  xbase::Session& session = run_.session();
  const std::string alias = herramientas(run_).generar_alias();
  xbase::Table& tabla = session.create_table(ubicacionarchivoconfig, columnas, alias);
  try {
    const cryp cifra(run_);
    tabla.append({{"PUESTO", xbase::Value(cifra.encriptar("001"))},
                  {"INGRESO", xbase::Value(cifra.encriptar("0"))}});
  } catch (...) {
    // The new table stays open in the session under this alias, so it must be closed on failure
    // too before the exception goes on.
    session.close(alias);
    throw;
  }
  session.close(alias);
}

bool config::actualizar_unidad_conexion_server(const std::string& tcunidad) {
  if (!tiene_archivo_config()) return false;
  WorkArea tabla = abrir();
  if (!tiene_registro(*tabla)) return false;
  const std::string unidad = text::trim(tcunidad);
  // An empty drive is stored as an empty text and not as an encrypted one, because
  // configuro_datos_conexion tests the stored text for emptiness.
  std::string cifrado = unidad.empty() ? std::string() : cryp(run_).encriptar(unidad);
  // Tested on the encrypted text, which is what has to fit the column; if it does not fit, the
  // stored drive stays as it was.
  if (!cabe(*tabla, "UNIDADRED", cifrado)) return false;
  tabla->replace("UNIDADRED", xbase::Value(std::move(cifrado)));
  return true;
}

// Stores "1" for the central machine and "0" for a networked one; es_equipo_central compares with
// "1". A host::Error is shown to the user and becomes false.
bool config::guardar_rol(std::string_view rol) {
  try {
    WorkArea tabla = abrir();
    if (!tiene_registro(*tabla)) return false;
    tabla->replace("SERVIDOR", xbase::Value(cryp(run_).encriptar(rol)));
    return true;
  } catch (const host::Error& e) {
    mensaje(e.what());
    return false;
  }
}

bool config::configurar_como_equipo_central() {
  return guardar_rol("1");
}
bool config::configurar_como_equipo_red() {
  return guardar_rol("0");
}

// Ends the first-login state that crear_archivo_config sets; without a file or a record nothing is
// written and the result is false.
bool config::marcar_ingreso() {
  if (!tiene_archivo_config()) return false;
  WorkArea tabla = abrir();
  if (!tiene_registro(*tabla)) return false;
  tabla->replace("INGRESO", xbase::Value(cryp(run_).encriptar("1")));
  return true;
}

}  // namespace velmora
