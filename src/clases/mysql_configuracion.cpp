// The connection file connect.dbf of the `mysql` class.
#include "clases/cryp.h"
#include "clases/mysql.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace velmora {
namespace {

std::string ruta_config(RunContext& run, std::string_view archivo) {
  return host::winpath::join(run.session().default_folder(), archivo);
}

}  // namespace

bool mysql::tiene_archivo_config() const {
  return run_.host.files().file_exists(ruta_config(run_, archivoconfig));
}

void mysql::crear_archivo_config() {
  using xbase::FieldType;
  const cryp cifrado(run_);
  // The stored form has the length of the trimmed text, so each value fits as its plain text
  // does; the program folder's path takes the widest field the format allows.
  const std::vector<xbase::FieldSpec> columnas = {
      {.name = "servidor", .type = FieldType::character, .width = 80},
      {.name = "basedatos", .type = FieldType::character, .width = 80},
      {.name = "usuario", .type = FieldType::character, .width = 50},
      {.name = "clave", .type = FieldType::character, .width = 50},
      {.name = "driver", .type = FieldType::character, .width = 100},
      {.name = "path", .type = FieldType::character, .width = 254},
  };
  xbase::Session& sesion = run_.session();
  xbase::Table tabla = xbase::Table::create(run_.host.files(), ruta_config(run_, archivoconfig),
                                            columnas, sesion.environment(), true);
  tabla.append({{"SERVIDOR", cifrado.encriptar("localhost")},
                {"BASEDATOS", cifrado.encriptar("luskix")},
                {"USUARIO", cifrado.encriptar("root")},
                {"CLAVE", cifrado.encriptar(run_.settings.database_root_password.reveal())},
                {"DRIVER", cifrado.encriptar(driver)},
                {"PATH", cifrado.encriptar(mysql_path)}});
  tabla.close();
}

}  // namespace velmora
