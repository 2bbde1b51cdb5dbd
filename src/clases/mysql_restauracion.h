#pragma once
// The one restore of a database from a dump, for the MySQL access class, the full restore and
// the wizard. Nothing live is touched before the dump is known whole and the database has been
// dumped aside; then the database is dropped and loaded, and when the load fails the copy is
// loaded back, so the database ends as the dump or as it was:
//   1. the dump: a dump that the dump program wrote must end with its completion line;
//   2. the copy: whether the database exists, and its dump with routines and events, into the
//      application object's temporary folder;
//   3. the load: the restore batch (drop, create, load);
//   4. on a failed load, the copy loaded back (or the database dropped when there was none).
// The copy goes when the database ends as the dump or as it was; it stays, named in the
// message, only when it could not be loaded back.
#include <string>
#include <string_view>

#include "host/secret.h"

namespace host {
class FileSystem;
}

namespace velmora {

struct RunContext;

namespace mysql_restauracion {

struct Cuenta {
  std::string programas;  // folder of mysql.exe and mysqldump.exe
  std::string usuario;
  const host::Secret& clave;
  std::string basedatos;
};

struct Resultado {
  bool restaurada = false;
  std::string error;  // why not, naming the step that failed
};

// A dump that holds something besides blanks and line breaks; host::Error when unreadable.
bool tiene_contenido(const host::FileSystem& files, std::string_view dump);
// False for a dump that the dump program began and did not finish (no completion line).
bool completo(const host::FileSystem& files, std::string_view dump);

// Restores `dump` into the account's database. The dump must exist and have content (the
// callers refuse it before with their own messages) and the programs folder must exist.
Resultado restaurar(RunContext& run, const Cuenta& cuenta, std::string_view dump);

// Runs "cmd.exe /C" with a batch file in a console, polled while windows stay alive: its exit
// status, -1 when it did not start or ran out of time.
int ejecutar_batch(RunContext& run, const std::string& batch);

// Refusal of a name or path that would change what a batch line does.
inline constexpr std::string_view nombre_no_valido =
    "El nombre de la base de datos o una ruta contiene caracteres no permitidos";

}  // namespace mysql_restauracion
}  // namespace velmora
