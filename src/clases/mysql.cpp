#include "clases/mysql.h"

#include <fmt/format.h>

#include <algorithm>

#include "clases/app.h"
#include "clases/dbf_referencia.h"
#include "clases/mysql_cursor.h"
#include "clases/mysql_statements.h"
#include "clases/text.h"
#include "host/host.h"
#include "host/odbc/connection_string.h"
#include "host/odbc/driver_registry.h"
#include "host/text_log.h"
#include "host/win_path.h"
#include "run_context.h"
#include "xbase/session.h"

namespace velmora {
namespace {

constexpr std::string_view kCursorPorDefecto = "sqlresult";
constexpr const char* kCursorNoValido = "El nombre del cursor contiene caracteres no permitidos";

// A cursor name is judged as a table name is: no folder, drive or climb in it, and no control
// character.
bool nombre_de_cursor_valido(std::string_view nombre) {
  if (!estructuras::nombre_de_tabla_seguro(nombre)) return false;
  return std::none_of(nombre.begin(), nombre.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool blank(std::string_view s) {
  return text::trim(s).empty();
}

// The class's own variant of the working environment: the common one with 3 lock retries and
// four decimals, leaving the currency and autoincrement settings as they are.
void aplicar_entorno(xbase::Environment& env) {
  const xbase::Environment working = xbase::Environment::working();
  const bool currency_left = env.currency_left;
  const bool autoinc_error = env.autoinc_error;
  env = working;
  env.currency_left = currency_left;
  env.autoinc_error = autoinc_error;
  env.lock_retries = 3;
  env.decimals = 4;
}

}  // namespace

mysql::mysql(RunContext& run, std::string_view tcservidor) : run_(run) {
  aplicar_entorno(run_.session().environment());
  reiniciar_error();
  archivoconfig = "connect.dbf";
  servidor = blank(tcservidor) ? "localhost" : std::string(tcservidor);
  basedatos = "luskix";
  usuario = "root";
  clave = run_.settings.database_root_password;
  driver = std::string(host::odbc::kMySqlDriverName);
  const std::string carpeta_exe =
      run_.oapp ? run_.oapp->carpeta_exe : run_.settings.host.program_folder;
  mysql_path = host::winpath::add_backslash(carpeta_exe) + "mysql-server\\bin\\";
}

mysql::~mysql() = default;

void mysql::reiniciar_error() {
  error_hubo = false;
  error_mensaje.clear();
}

void mysql::fallar(std::string mensaje) {
  error_hubo = true;
  error_mensaje = std::move(mensaje);
}

std::string mysql::texto_de_configuracion(std::string_view nombre) const {
  if (!run_.oconfig) throw host::Error("Variable 'OCONFIG' is not found.", 12);
  const xbase::Value* valor = run_.oconfig->propiedad(nombre);
  if (!valor) {
    throw host::Error("Property " + host::winpath::upper(nombre) + " is not found.", 1734);
  }
  return valor->kind() == xbase::ValueKind::text ? text::trim(valor->text()) : std::string();
}

bool mysql::conectar() {
  if (blank(servidor)) servidor = texto_de_configuracion("mysql_servidor");
  if (blank(basedatos)) {
    basedatos = texto_de_configuracion("mysql_basedatos");
    if (blank(basedatos)) fallar("No esta configurado el nombre de la base de datos");
  }
  if (blank(usuario)) {
    usuario = texto_de_configuracion("mysql_usuario");
    if (blank(usuario)) {
      fallar("No esta configurado el nombre de usuario para conectar a la base de datos");
    }
  }
  if (blank(clave.reveal())) {
    clave = host::Secret(texto_de_configuracion("mysql_clave"));
    if (blank(clave.reveal())) {
      fallar("No esta configurada la contraseña para conectar a la base de datos");
    }
  }
  if (blank(driver)) {
    const std::string configurado = texto_de_configuracion("mysql_driver");
    driver = blank(configurado) ? std::string(host::odbc::kMySqlDriverName) : configurado;
  }
  if (error_hubo) return false;

  const std::string cadena =
      mysql_texts::query_connection({driver, servidor, basedatos, usuario, clave.reveal()});
  try {
    conexion_.emplace(cadena, host::odbc::local_server(run_.settings));
    mysql_handle = 1;
    return true;
  } catch (const host::odbc::Error& error) {
    // The driver's text tells why (refused account, server away); it never holds the password.
    conexion_.reset();
    mysql_handle = -1;
    fallar(error.what());
    return false;
  }
}

bool mysql::desconectar() {
  if (!conexion_) return false;
  const bool hecho = conexion_->disconnect();
  conexion_.reset();
  mysql_handle = -1;
  return hecho;
}

void mysql::registrar_consulta(std::string_view sentencia) const {
  const host::DateTime t = run_.host.clock().now();
  const std::string entrada =
      fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02} --- {}\r\n\r\n", t.day, t.month, t.year,
                  t.hour, t.minute, t.second, sentencia);
  // The folder is not made here: without it the statement goes unlogged.
  host::append_text(run_.host.files(), query_log, entrada);
}

long long mysql::consultar(std::string_view tcsql, std::string_view tccursor,
                           std::optional<int> tnsesion, std::string& tcmensaje) {
  const std::string cursor =
      blank(tccursor) ? std::string(kCursorPorDefecto) : text::trim(tccursor);
  const int sesion = tnsesion.value_or(0) == 0 ? 1 : *tnsesion;
  reiniciar_error();
  tcmensaje.clear();
  if (blank(tcsql)) {
    fallar("No especifico la consulta");
    return 0;
  }
  if (!nombre_de_cursor_valido(cursor)) {
    fallar(kCursorNoValido);
    tcmensaje = kCursorNoValido;
    return -1;
  }
  if (!mysql_texts::carries_password(tcsql)) registrar_consulta(tcsql);

  if (mysql_handle <= 0) conectar();
  if (mysql_handle <= 0 || !conexion_) {
    tcmensaje = "No se pudo establecer la comunicacion con la base de datos";
    return 0;
  }
  try {
    if (!run_.sessions.set_current(sesion)) {
      throw host::Error(fmt::format("Data session number {} is invalid.", sesion), 1540);
    }
    const host::odbc::Result resultado = conexion_->execute(tcsql);
    if (resultado.has_result_set()) {
      mysql_cursor::fill_cursor(run_.session(), cursor, resultado);
    }
    return resultado.count();
  } catch (const host::Error& error) {
    tcmensaje = error.what();
    return -1;
  }
}

bool mysql::otorgar_todos_los_permisos(std::string_view tcusuario, const host::Secret& tcclave) {
  std::optional<host::odbc::Connection> conexion;
  try {
    conexion.emplace(mysql_texts::grants_connection(driver, tcusuario, tcclave.reveal()),
                     host::odbc::local_server(run_.settings));
  } catch (const host::odbc::Error&) {
    return false;
  }
  // These statements carry the password: they go to the driver only, never to the log.
  const auto enviar = [&](const std::string& sentencia) -> std::optional<host::odbc::Result> {
    try {
      return conexion->execute(sentencia);
    } catch (const host::odbc::Error&) {
      return std::nullopt;
    }
  };
  const std::string clave_sql = mysql_texts::sql_literal(tcclave.reveal());
  const std::string otorgar = "GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' IDENTIFIED BY '" +
                              clave_sql + "' WITH GRANT OPTION;";
  bool resultado = false;
  if (const auto grants = enviar("SHOW GRANTS FOR 'root'@'%';")) {
    for (const host::odbc::Row& fila : grants->rows) {
      if (!fila.empty() && fila[0] && fila[0]->find("ALL PRIVILEGES ON *.*") != std::string::npos) {
        resultado = true;
      }
    }
    if (!resultado && enviar(otorgar)) {
      resultado = true;
      enviar("FLUSH PRIVILEGES;");
    }
  } else if (enviar("CREATE USER 'root'@'%' IDENTIFIED BY '" + clave_sql + "';") &&
             enviar(otorgar)) {
    resultado = true;
    enviar("FLUSH PRIVILEGES;");
  }
  conexion->disconnect();
  return resultado;
}

}  // namespace velmora
