#pragma once
// The MySQL access class `mysql`: an ODBC connection with pass-through statements and a query
// log, dumps and restores of a database through batch files that run the database's programs,
// the grant that lets root connect from every host, and the connection file connect.dbf.
//
// Dumps and restores pass the account to the programs in a client option file that only its
// owner can read and that is deleted after the run, so no password stands on a command line.
// A dump is written beside the earlier one and takes its place only when the program succeeded
// and left a non-empty file. A restore refuses a missing, empty or blank dump, and replaces the
// database only through the verified restore (mysql_restauracion.h): on any failure the
// database is left as it was.
#include <optional>
#include <string>
#include <string_view>

#include "clases/mysql_restauracion.h"
#include "host/odbc/connection.h"
#include "host/secret.h"

namespace velmora {

struct RunContext;

class mysql {
 public:
  // Init: the class's variant of the working environment on the current set of open tables,
  // the error state cleared and the defaults set (`tcservidor` blank: "localhost").
  explicit mysql(RunContext& run, std::string_view tcservidor = {});
  mysql(const mysql&) = delete;
  mysql& operator=(const mysql&) = delete;
  ~mysql();

  // --- Properties ----------------------------------------------------------------------------
  int mysql_handle = -1;  // 0 or less: not connected
  std::string driver;
  std::string servidor;
  host::Secret clave;
  std::string usuario;
  std::string basedatos;
  std::string error_mensaje;
  bool error_hubo = false;
  std::string mysql_path;  // folder of mysql.exe and mysqldump.exe, with a trailing backslash
  std::string archivoconfig;

  // --- Connection and statements (mysql.cpp) -------------------------------------------------
  // Blank properties take the settings object's values (host::Error when it lacks them). The
  // error flag is sticky: after a refusal no connection is tried until reiniciar_error.
  bool conectar();
  // True when the driver reports the disconnection as done; false when not connected.
  bool desconectar();
  // Sends a statement and makes its result the cursor `tccursor` (blank: "sqlresult") of the
  // set of open tables `tnsesion` (blank or 0: 1), which stays current. The count the driver
  // reports for the first result (rows fetched or affected); -1 when the statement failed,
  // with the driver's text in `tcmensaje`.
  long long consultar(std::string_view tcsql, std::string_view tccursor,
                      std::optional<int> tnsesion, std::string& tcmensaje);
  void reiniciar_error();

  // --- Dumps and restores (mysql_respaldo.cpp) ------------------------------------------------
  // Dumps `basedatos` into the folder as "backup.sql": its full path, or the empty text.
  std::string backup(std::string_view tccarpeta);
  bool restaurar_backup(std::string_view tcarchivo);
  bool backup_full(std::string_view tccarpeta, std::string_view tcarchivo,
                   std::string_view tcusuario, const host::Secret& tcclave, std::string_view tcbase,
                   std::string_view tcpath);
  bool restaurar_backup_full(std::string_view tcarchivo, std::string_view tcusuario,
                             const host::Secret& tcclave, std::string_view tcbase,
                             std::string_view tcpath);

  // --- Grants and the connection file (mysql.cpp) ---------------------------------------------
  // Root at every host ends with all privileges and the given password.
  bool otorgar_todos_los_permisos(std::string_view tcusuario, const host::Secret& tcclave);
  bool tiene_archivo_config() const;
  void crear_archivo_config();

  // The query log, in the fixed folder of the system drive.
  static constexpr std::string_view query_log = "c:\\luskix\\query_log.txt";

 private:
  // The restore shared by restaurar_backup and restaurar_backup_full: the refusals, then the
  // verified restore.
  bool restaurar(std::string_view archivo, const mysql_restauracion::Cuenta& cuenta);
  // Shows the refusal for a missing programs folder; true when the folder is usable.
  bool carpeta_programas_valida(std::string_view carpeta, std::string_view mensaje_sin_ruta,
                                std::string_view mensaje_sin_carpeta);
  // The application object's temporary folder, with a trailing backslash.
  std::string carpeta_temporal() const;
  void registrar_consulta(std::string_view sentencia) const;
  std::string texto_de_configuracion(std::string_view nombre) const;
  void fallar(std::string mensaje);

  RunContext& run_;
  std::optional<host::odbc::Connection> conexion_;
};

}  // namespace velmora
