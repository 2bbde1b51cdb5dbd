// Dumps and restores of the `mysql` class through batch files.
#include "clases/app.h"
#include "clases/mysql.h"
#include "clases/mysql_batch.h"
#include "clases/mysql_restauracion.h"
#include "host/codepage.h"
#include "host/host.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

constexpr std::string_view kSoporte = "Contacte a Soporte";
constexpr std::string_view kDumpFallido = "Error: No se pudo respaldar la base de datos.";

bool archivo_con_datos(const host::FileSystem& files, std::string_view path) {
  return files.file_exists(path) && files.file_size(path) > 0;
}

// A new dump is written beside the earlier one, which it replaces only once it is whole: a
// dump that fails leaves the earlier file as it was.
host::FileReplacement reemplazo_del_dump(const host::FileSystem& files, const std::string& dump) {
  return host::FileReplacement(files,
                               host::winpath::parent(dump) + "~" + host::winpath::file_name(dump));
}

}  // namespace

std::string mysql::carpeta_temporal() const {
  if (!run_.oapp) throw host::Error("Variable 'OAPP' is not found.", 12);
  return host::winpath::add_backslash(run_.oapp->carpeta_temporal);
}

bool mysql::carpeta_programas_valida(std::string_view carpeta, std::string_view mensaje_sin_ruta,
                                     std::string_view mensaje_sin_carpeta) {
  if (carpeta.find_first_not_of(' ') == std::string_view::npos) {
    run_.dialogs.message_box(std::string(mensaje_sin_ruta), ui::kIconExclamation,
                             std::string(kSoporte));
    return false;
  }
  if (!run_.host.files().folder_exists(carpeta)) {
    run_.dialogs.message_box(std::string(mensaje_sin_carpeta), ui::kIconExclamation,
                             std::string(kSoporte));
    return false;
  }
  return true;
}

std::string mysql::backup(std::string_view tccarpeta) {
  if (tccarpeta.find_first_not_of(' ') == std::string_view::npos) return {};
  if (!carpeta_programas_valida(mysql_path, "No se indico la ubicacion de Mysql",
                                "No se encuentra la carpeta indicada como la ubicacion de Mysql")) {
    return {};
  }
  const host::FileSystem& files = run_.host.files();
  const std::string dump = host::winpath::add_backslash(tccarpeta) + "backup.sql";
  std::string motivo(kDumpFallido);
  try {
    const std::string temporal = carpeta_temporal();
    if (!files.folder_exists(temporal)) files.make_folders(temporal);
    const std::string nombre = "backup_" + run_.host.names().next();
    mysql_batch::RunFiles archivos(files);
    const std::string opciones = temporal + nombre + ".cnf";
    const std::string batch = temporal + nombre + ".bat";
    host::FileReplacement reemplazo = reemplazo_del_dump(files, dump);
    const mysql_batch::DumpLines lineas{mysql_path, opciones, basedatos, reemplazo.stage(dump)};
    if (!mysql_batch::fits_batch_line(lineas))
      throw host::Error(std::string(mysql_restauracion::nombre_no_valido));
    archivos.write_options(opciones, usuario, clave);
    archivos.write(batch, host::cp1252::from_utf8(mysql_batch::backup(lineas)));
    if (mysql_restauracion::ejecutar_batch(run_, batch) == 0 &&
        archivo_con_datos(files, lineas.dump_file)) {
      reemplazo.commit();
      return dump;
    }
  } catch (const host::Error& error) {
    motivo = error.what();
  }
  fallar(motivo);
  return {};
}

bool mysql::backup_full(std::string_view tccarpeta, std::string_view tcarchivo,
                        std::string_view tcusuario, const host::Secret& tcclave,
                        std::string_view tcbase, std::string_view tcpath) {
  if (tccarpeta.find_first_not_of(' ') == std::string_view::npos) return false;
  if (!carpeta_programas_valida(tcpath, "No se indico la ubicacion de Mysql",
                                "No se encuentra la carpeta indicada como la ubicacion de Mysql")) {
    return false;
  }
  const host::FileSystem& files = run_.host.files();
  const std::string carpeta = host::winpath::add_backslash(tccarpeta);
  const std::string dump = carpeta + std::string(tcarchivo);
  std::string motivo(kDumpFallido);
  try {
    const std::string nombre = "backup_transicion_" + run_.host.names().next();
    mysql_batch::RunFiles archivos(files);
    const std::string opciones = carpeta + nombre + ".cnf";
    archivos.remove_later(carpeta + nombre + ".bat");
    if (!run_.oapp) throw host::Error("Variable 'OAPP' is not found.", 12);
    host::FileReplacement reemplazo = reemplazo_del_dump(files, dump);
    const mysql_batch::DumpLines lineas{std::string(tcpath), opciones, std::string(tcbase),
                                        reemplazo.stage(dump)};
    if (!mysql_batch::fits_batch_line(lineas))
      throw host::Error(std::string(mysql_restauracion::nombre_no_valido));
    archivos.write_options(opciones, tcusuario, tcclave);
    const int estado = run_.oapp->ejecutar_comando_windows(mysql_batch::backup_full(lineas),
                                                           carpeta, nombre + ".bat");
    if (estado == 0 && archivo_con_datos(files, lineas.dump_file)) {
      reemplazo.commit();
      return true;
    }
  } catch (const host::Error& error) {
    motivo = error.what();
  }
  fallar(motivo);
  return false;
}

bool mysql::restaurar_backup(std::string_view tcarchivo) {
  return restaurar(tcarchivo, {mysql_path, usuario, clave, basedatos});
}

bool mysql::restaurar_backup_full(std::string_view tcarchivo, std::string_view tcusuario,
                                  const host::Secret& tcclave, std::string_view tcbase,
                                  std::string_view tcpath) {
  return restaurar(tcarchivo,
                   {std::string(tcpath), std::string(tcusuario), tcclave, std::string(tcbase)});
}

bool mysql::restaurar(std::string_view archivo, const mysql_restauracion::Cuenta& cuenta) {
  const host::FileSystem& files = run_.host.files();
  // An empty or blank dump would leave an empty database: it is refused before anything.
  bool utilizable = false;
  try {
    utilizable = archivo.find_first_not_of(' ') != std::string_view::npos &&
                 archivo_con_datos(files, archivo) &&
                 mysql_restauracion::tiene_contenido(files, archivo);
  } catch (const host::Error&) {
  }
  if (!utilizable) {
    run_.dialogs.message_box("El archivo de respaldo no existe o no fue especificado.",
                             ui::kIconExclamation, "Error");
    return false;
  }
  if (!carpeta_programas_valida(cuenta.programas, "No se indicó la ubicación de MySQL",
                                "No se encuentra la carpeta indicada como la ubicación de MySQL")) {
    return false;
  }
  const mysql_restauracion::Resultado resultado =
      mysql_restauracion::restaurar(run_, cuenta, archivo);
  if (resultado.restaurada) return true;
  fallar(resultado.error);
  run_.dialogs.message_box("Error en la restauración: " + resultado.error, ui::kIconStop, "Error");
  return false;
}

}  // namespace velmora
