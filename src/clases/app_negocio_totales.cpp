// The business routines' error helpers and the period totals they share: a month's salaries,
// the period's collections and its signed sales total.
#include <optional>

#include "clases/app.h"
#include "clases/app_negocio_error.h"
#include "clases/app_negocio_reglas.h"
#include "clases/app_negocio_tablas.h"

namespace velmora {

namespace negocio {

// Puts a caught exception into the app's error fields and adds up period totals from the tables.
// fallar only stores the failure, while fallar_y_registrar also passes it to registrar_error,
// which drops it when oerror is null. calcular_venta_total uses both and returns a zero total on
// failure, whereas calcular_salario and obtener_total_cobros catch nothing, so their exceptions
// reach the caller. The totals do not clear an earlier error; reiniciar_error does that.
void fallar(app& a, const std::exception& e) {
  a.error_hubo = true;
  a.error_mensaje = e.what();
  a.error_objeto = capturar(e, {});
}

// The capture must come before the journal call, which is handed the object just stored in
// error_objeto.
void fallar_y_registrar(app& a, const std::exception& e, std::string_view procedimiento) {
  a.error_hubo = true;
  a.error_mensaje = e.what();
  a.error_objeto = capturar(e, procedimiento);
  a.registrar_error(*a.error_objeto, std::string(procedimiento), parametro_de(e));
}

}  // namespace negocio

void app::reiniciar_error() {
  error_hubo = false;
  error_mensaje = "";
  error_objeto.reset();
}

void app::registrar_error(const error_capturado& tobject, const std::string& tcprogram,
                          const std::string& tcmethod) {
  // The product puts its journal here; without one a handler has nowhere to write.
  if (oerror) oerror->registrarerror_try(tobject, tcprogram, tcmethod);
}

// Year and month are joined into one key prefix: "2024" and "05" select the PERIODO entries that
// start with "202405". With no matching row the total stays zero.
xbase::Decimal app::calcular_salario(std::string_view tcanio, std::string_view tcmes) {
  negocio::tabla sueldos(run_, "SUELDOS", "PERIODO");
  xbase::Decimal total;
  negocio::recorrer_prefijo(sueldos, "PERIODO", std::string(tcanio) + std::string(tcmes),
                            [&] { total = total + sueldos.numero("TOTAL"); });
  return total;
}

xbase::Decimal app::obtener_total_cobros(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  negocio::tabla tipos(run_, "VENTAS_COMPROBANTES", "CODIGO");
  negocio::tabla cabeceras(run_, "HEADVENTAS", "FECHA");
  xbase::Decimal total;
  negocio::recorrer_periodo(cabeceras, "FECHA", tddesde, tdhasta, [&] {
    if (cabeceras.logico("ANULADO")) return;
    const negocio::tipo_venta tipo = negocio::leer_tipo_venta(tipos, cabeceras.texto("TALON"));
    if (negocio::contiene_funcion(tipo, "COBRANZA")) total = total + cabeceras.numero("TOTAL");
  });
  return total;
}

xbase::Decimal app::calcular_venta_total(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  constexpr std::string_view procedimiento = "app.calcular_venta_total";
  std::optional<negocio::tabla> tipos;
  std::optional<negocio::tabla> cabeceras;
  // Opening failures are kept apart from walk failures: here the error is stored but not sent to
  // the journal.
  try {
    tipos.emplace(run_, "VENTAS_COMPROBANTES", "CODIGO");
    cabeceras.emplace(run_, "HEADVENTAS", "FECHA");
  } catch (const std::exception& e) {
    negocio::fallar(*this, e);
    return {};
  }
  xbase::Decimal total;
  try {
    negocio::recorrer_periodo(*cabeceras, "FECHA", tddesde, tdhasta, [&] {
      if (cabeceras->logico("ANULADO")) return;
      const negocio::tipo_venta tipo = negocio::leer_tipo_venta(*tipos, cabeceras->texto("TALON"));
      if (!negocio::es_venta_o_devolucion_ticket(tipo)) return;
      total = total + cabeceras->numero("TOTAL") * xbase::Decimal(negocio::signo(tipo));
    });
  } catch (const std::exception& e) {
    // The sum reached so far is dropped, since a partial figure would look like a finished total.
    negocio::fallar_y_registrar(*this, e, procedimiento);
    return {};
  }
  return total;
}

}  // namespace velmora
