#include "clases/app_negocio_clases.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "clases/app_negocio_tablas.h"
#include "clases/mysql.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/win_path.h"
#include "run_context.h"
#include "xbase/xml/cursor_xml.h"

namespace velmora {

namespace negocio {

xbase::Value ajuste(const RunContext& run, std::string_view nombre) {
  if (!run.oconfig) throw host::Error("Variable 'OCONFIG' is not found.", 12);
  const xbase::Value* valor = run.oconfig->propiedad(nombre);
  if (!valor)
    throw host::Error("Property " + host::winpath::upper(nombre) + " is not found.", 1734);
  return *valor;
}

std::string ajuste_texto(const RunContext& run, std::string_view nombre) {
  const xbase::Value valor = ajuste(run, nombre);
  return valor.kind() == xbase::ValueKind::text ? text::trim(valor.text()) : std::string();
}

}  // namespace negocio

namespace {

using negocio::tabla;

// The period's cash-outs: (expense type, its name, amount) of each entry in date order.
void recorrer_gastos(RunContext& run, const xbase::Date& desde, const xbase::Date& hasta,
                     std::string_view excluidos,
                     const std::function<void(const std::string&, const std::string&,
                                              const xbase::Decimal&)>& visitar) {
  tabla tipos(run, "TESORERIA_COMPROBANTES", "CODIGO");
  tabla tipos_gasto(run, "TIPOGASTO", "CODIGO");
  tabla movimientos(run, "MOVITESORERIA", "FECHA");
  negocio::recorrer_periodo(movimientos, "FECHA", desde, hasta, [&] {
    if (movimientos.logico("ANULADO")) return;
    if (!tipos.buscar(xbase::Value(movimientos.texto("TALON")))) return;
    if (!negocio::contiene(negocio::mayusculas(tipos.texto("FUNCION")), "EGRESO")) return;
    const std::string rubro = movimientos.texto("TIPOGASTO");
    const std::string clave = text::trim(rubro);
    if (!clave.empty() && negocio::contiene(excluidos, clave)) return;
    std::string nombre;
    if (!clave.empty() && tipos_gasto.buscar(xbase::Value(rubro)))
      nombre = text::trim(tipos_gasto.texto("NOMBRE"));
    visitar(rubro, nombre, movimientos.numero("TOTAL"));
  });
}

bool es_identificador(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Names that go into a statement come from the program, never from input; anything else is
// refused rather than sent.
std::string nombres_validos(std::string_view lista) {
  std::string out;
  std::size_t desde = 0;
  while (desde <= lista.size()) {
    const std::size_t coma = std::min(lista.find(',', desde), lista.size());
    const std::string nombre = text::trim(lista.substr(desde, coma - desde));
    if (!es_identificador(nombre))
      throw host::Error("Invalid column list: " + std::string(lista), 1231);
    out += (out.empty() ? "" : ",") + nombre;
    desde = coma + 1;
  }
  return out;
}

}  // namespace

xbase::Decimal consultas::obtener_total_gastos(const xbase::Date& tddesde,
                                               const xbase::Date& tdhasta,
                                               std::string_view tcexcluidos) {
  xbase::Decimal total;
  recorrer_gastos(run_, tddesde, tdhasta, tcexcluidos,
                  [&](const std::string&, const std::string&, const xbase::Decimal& importe) {
                    total = total + importe;
                  });
  return total;
}

std::string consultas::obtener_gastos(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                      std::string_view, std::string_view tcexcluidos) {
  xbase::Session& session = run_.session();
  const std::string alias = herramientas(run_).generar_alias();
  negocio::cursor_resultado gastos(
      session, alias,
      {negocio::columna_texto("IDRUBRO", 3), negocio::columna_texto("RUBNOM", 50),
       negocio::columna_numero("TOTAL", 15, 2)});
  std::string xml;
  try {
    recorrer_gastos(
        run_, tddesde, tdhasta, tcexcluidos,
        [&](const std::string& rubro, const std::string& nombre, const xbase::Decimal& importe) {
          gastos->append({{"IDRUBRO", xbase::Value(rubro)},
                          {"RUBNOM", xbase::Value(nombre)},
                          {"TOTAL", xbase::Value(importe)}});
        });
    if (gastos->record_count() > 0) xml = xbase::cursor_to_xml(*gastos);
  } catch (...) {
    session.close(alias);
    throw;
  }
  session.close(alias);
  return xml;
}

std::string tabla_mysql::obtener_condicion_filtro(std::string_view tctexto,
                                                  std::string_view tccolumna) const {
  const std::string buscado = text::trim(tctexto);
  if (buscado.empty()) return {};
  const std::string columna = nombres_validos(tccolumna);
  std::string literal;
  for (char c : buscado) {
    if (c == '\'' || c == '\\' || c == '%' || c == '_') literal += '\\';
    literal += c;
  }
  return columna + " LIKE '%" + literal + "%'";
}

long long tabla_mysql::devolver_registros(std::string_view tcfiltro, std::string_view tccolumnas) {
  const std::string columnas = text::trim(tccolumnas).empty() ? "*" : nombres_validos(tccolumnas);
  std::string sql = "SELECT " + columnas + " FROM " + nombres_validos(tabla);
  if (!text::trim(tcfiltro).empty()) sql += " WHERE " + std::string(tcfiltro);
  if (!text::trim(orden).empty()) sql += " ORDER BY " + nombres_validos(orden);

  // The product's database with the product's account, never the tool's own root account.
  mysql conexion(run_);
  conexion.servidor = negocio::ajuste_texto(run_, "mysql_servidor");
  conexion.basedatos = negocio::ajuste_texto(run_, "mysql_basedatos");
  conexion.usuario = negocio::ajuste_texto(run_, "mysql_usuario");
  conexion.clave = host::Secret(negocio::ajuste_texto(run_, "mysql_clave"));
  conexion.driver = negocio::ajuste_texto(run_, "mysql_driver");
  if (!conexion.conectar()) throw host::Error(conexion.error_mensaje, 1526);
  std::string mensaje;
  const long long filas = conexion.consultar(sql, tabla_auxiliar, sesion_, mensaje);
  conexion.desconectar();
  if (filas < 0) throw host::Error(mensaje, 1526);
  return filas;
}

}  // namespace velmora
