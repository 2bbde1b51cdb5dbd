#include "clases/mysql_tablas.h"

#include "clases/mysql.h"
#include "clases/mysql_producto.h"
#include "clases/mysql_statements.h"
#include "clases/text.h"
#include "host/error.h"

namespace velmora::mysql_tablas {
namespace {

// ODBC's "connectivity error", the platform's number for a failed pass-through statement.
constexpr int kErrorConexion = 1526;

// Names reach the statement only as plain identifiers in backquotes: a name from outside can
// never change what the statement does.
std::string identificador(std::string_view nombre) {
  const std::string limpio = text::trim(nombre);
  const bool valido =
      !limpio.empty() && limpio.find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyz"
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
  if (!valido) throw host::Error("Invalid column or table name: " + limpio, 1231);
  return "`" + limpio + "`";
}

std::string lista_de_columnas(std::string_view campos) {
  if (text::trim(campos).empty()) return "*";
  std::string lista;
  std::size_t desde = 0;
  while (desde <= campos.size()) {
    const std::size_t coma = std::min(campos.find(',', desde), campos.size());
    if (!lista.empty()) lista += ", ";
    lista += identificador(campos.substr(desde, coma - desde));
    desde = coma + 1;
  }
  return lista;
}

// A LIKE pattern that matches the text literally wherever it stands.
std::string patron_contiene(std::string_view texto) {
  std::string patron = "%";
  for (const char c : texto) {
    if (c == '%' || c == '_' || c == '\\') patron += '\\';
    patron += c;
  }
  return patron + "%";
}

}  // namespace

tabla_mysql::tabla_mysql(RunContext& run, int tnsesion, std::string tctabla)
    : tabla(std::move(tctabla)), tabla_auxiliar(tabla), run_(run), sesion_(tnsesion) {}

std::string tabla_mysql::obtener_condicion_filtro(std::string_view tcbuscar,
                                                  std::string_view tccampo) const {
  const std::string campo = identificador(tccampo);
  const std::string buscar = text::trim(tcbuscar);
  if (buscar.empty()) return {};
  return campo + " LIKE '" + mysql_texts::sql_literal(patron_contiene(buscar)) + "'";
}

long long tabla_mysql::devolver_registros(std::string_view tcfiltro, std::string_view tccampos) {
  std::string sentencia = "SELECT " + lista_de_columnas(tccampos) + " FROM " + identificador(tabla);
  if (!text::trim(tcfiltro).empty()) sentencia += " WHERE " + std::string(tcfiltro);
  if (!text::trim(orden).empty()) sentencia += " ORDER BY " + identificador(orden);

  mysql conexion(run_);
  usar_parametros_del_producto(run_, conexion);
  std::string mensaje;
  const long long filas = conexion.consultar(sentencia, tabla_auxiliar, sesion_, mensaje);
  conexion.desconectar();
  if (filas < 0 || !mensaje.empty()) throw host::Error(mensaje, kErrorConexion);
  return filas;
}

}  // namespace velmora::mysql_tablas
