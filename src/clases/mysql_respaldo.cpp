// Dumps and restores of the `mysql` class through batch files.
#include "clases/app.h"
#include "clases/mysql.h"
#include "clases/mysql_batch.h"
#include "host/batch/shell.h"
#include "host/codepage.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

constexpr std::string_view kSoporte = "Contacte a Soporte";
constexpr std::string_view kDumpFallido = "Error: No se pudo respaldar la base de datos.";
// A name that would change what the batch line does is refused before anything runs.
constexpr const char* kNombreNoValido =
    "El nombre de la base de datos o una ruta contiene caracteres no permitidos";

bool archivo_con_datos(const host::FileSystem& files, std::string_view path) {
  return files.file_exists(path) && files.file_size(path) > 0;
}

// A dump that failed is not left behind to pass for a backup.
void descartar(const host::FileSystem& files, std::string_view path) {
  try {
    if (files.file_exists(path)) files.remove_file(path);
  } catch (const host::Error&) {
  }
}

}  // namespace

int mysql::ejecutar_batch(const std::string& batch) {
  const host::batch::Shell shell(run_.host);
  const host::ProcessResult corrida =
      shell.run_polled("cmd.exe /C \"" + batch + "\"", [this] { run_.dialogs.pump(); });
  if (!corrida.started || corrida.timed_out) return -1;
  return corrida.exit_code;
}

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
  bool corrio = false;  // from here on the dump's redirect may have written the file
  try {
    const std::string temporal = carpeta_temporal();
    if (!files.folder_exists(temporal)) files.make_folders(temporal);
    const std::string nombre = "backup_" + run_.host.names().next();
    mysql_batch::RunFiles archivos(files);
    const std::string opciones = temporal + nombre + ".cnf";
    const std::string batch = temporal + nombre + ".bat";
    const mysql_batch::DumpLines lineas{mysql_path, opciones, basedatos, dump};
    if (!mysql_batch::fits_batch_line(lineas)) throw host::Error(kNombreNoValido);
    archivos.write_options(opciones, usuario, clave);
    archivos.write(batch, host::cp1252::from_utf8(mysql_batch::backup(lineas)));
    corrio = true;
    if (ejecutar_batch(batch) == 0 && archivo_con_datos(files, dump)) return dump;
  } catch (const host::Error& error) {
    motivo = error.what();
  }
  if (corrio) descartar(files, dump);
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
  bool corrio = false;  // from here on the dump's redirect may have written the file
  try {
    const std::string nombre = "backup_transicion_" + run_.host.names().next();
    mysql_batch::RunFiles archivos(files);
    const std::string opciones = carpeta + nombre + ".cnf";
    archivos.remove_later(carpeta + nombre + ".bat");
    if (!run_.oapp) throw host::Error("Variable 'OAPP' is not found.", 12);
    const mysql_batch::DumpLines lineas{std::string(tcpath), opciones, std::string(tcbase), dump};
    if (!mysql_batch::fits_batch_line(lineas)) throw host::Error(kNombreNoValido);
    archivos.write_options(opciones, tcusuario, tcclave);
    corrio = true;
    const int estado = run_.oapp->ejecutar_comando_windows(mysql_batch::backup_full(lineas),
                                                           carpeta, nombre + ".bat");
    if (estado == 0 && archivo_con_datos(files, dump)) return true;
  } catch (const host::Error& error) {
    motivo = error.what();
  }
  if (corrio) descartar(files, dump);
  fallar(motivo);
  return false;
}

bool mysql::restaurar_backup(std::string_view tcarchivo) {
  return restaurar(tcarchivo, {usuario, clave, basedatos, mysql_path});
}

bool mysql::restaurar_backup_full(std::string_view tcarchivo, std::string_view tcusuario,
                                  const host::Secret& tcclave, std::string_view tcbase,
                                  std::string_view tcpath) {
  return restaurar(tcarchivo,
                   {std::string(tcusuario), tcclave, std::string(tcbase), std::string(tcpath)});
}

bool mysql::restaurar(std::string_view archivo, const Credentials& cuenta) {
  const host::FileSystem& files = run_.host.files();
  // An empty dump would leave an empty database: it is refused before anything is touched.
  bool utilizable = false;
  try {
    utilizable = archivo.find_first_not_of(' ') != std::string_view::npos &&
                 archivo_con_datos(files, archivo);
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
  try {
    const std::string temporal = carpeta_temporal();
    if (!files.folder_exists(temporal)) files.make_folders(temporal);
    const std::string nombre = "restore_" + run_.host.names().next();
    mysql_batch::RunFiles archivos(files);
    const std::string opciones = temporal + nombre + ".cnf";
    const std::string batch = temporal + nombre + ".bat";
    const mysql_batch::DumpLines lineas{cuenta.programas, opciones, cuenta.basedatos,
                                        std::string(archivo)};
    if (!mysql_batch::fits_batch_line(lineas)) throw host::Error(kNombreNoValido);
    archivos.write_options(opciones, cuenta.usuario, cuenta.clave);
    archivos.write(batch, host::cp1252::from_utf8(mysql_batch::restore(lineas)));
    if (ejecutar_batch(batch) == 0) return true;
    fallar("Error: No se pudo restaurar la base de datos.");
  } catch (const host::Error& error) {
    fallar(error.what());
    run_.dialogs.message_box(std::string("Error en la restauración: ") + error.what(),
                             ui::kIconStop, "Error");
  }
  return false;
}

}  // namespace velmora
