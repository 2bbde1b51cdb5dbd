// What sales took in and how purchases were paid, by payment form and invoice kind: the
// one-row cursor AUXI_FPAGO as XML.
#include <optional>

#include "clases/app.h"
#include "clases/app_negocio_error.h"
#include "clases/app_negocio_reglas.h"
#include "clases/app_negocio_tablas.h"
#include "clases/app_negocio_ventas.h"
#include "clases/text.h"
#include "run_context.h"
#include "xbase/error.h"
#include "xbase/xml/cursor_xml.h"

namespace velmora {
namespace {

using negocio::tabla;
using xbase::Decimal;
using xbase::Value;

// The payment columns of a purchase, in the cursor's order, with the header field of each.
struct pago_compra {
  std::string_view columna;
  std::string_view campo;
};
// The order of the pairs is the order of the column groups in the cursor. The two cheque amounts
// keep a column each here (cht and chp), while the sales side has a single ch.
constexpr pago_compra pagos_compra[] = {{"ef", "IEFECTIVO"}, {"ta", "ITARJETA"},
                                        {"cht", "ICHEQUET"}, {"chp", "ICHEQUEP"},
                                        {"tr", "IBANCO"},    {"mp", "IMERCADO"}};
// The sales columns of each amount of `campos_contado`.
constexpr std::string_view columnas_contado[] = {"ef", "ta", "ch", "mp", "tr"};

// Builds 21 columns, which are six payment forms plus cta, each with three suffixes, then appends
// one row with a zero in each. The totals are later added to that row with sumar, so the row must
// exist before the walk begins.
negocio::cursor_resultado crear_auxi_fpago_compras(xbase::Session& session) {
  std::vector<xbase::FieldSpec> columnas;
  std::vector<xbase::Assignment> ceros;
  auto agregar = [&](std::string_view prefijo) {
    // These suffixes must match the ones obtener_detalle_pagos composes, because the column is
    // found by prefix plus suffix.
    for (const char* sufijo : {"_a", "_b", "_o"})
      columnas.push_back(negocio::columna_numero(std::string(prefijo) + sufijo, 13, 2));
  };
  for (const pago_compra& p : pagos_compra) agregar(p.columna);
  // cta takes the whole total of purchases that are not CONTADO, so it has no payment field of its
  // own and stays out of pagos_compra.
  agregar("cta");
  negocio::cursor_resultado fpago(session, "AUXI_FPAGO", columnas);
  for (const xbase::FieldSpec& c : columnas) ceros.emplace_back(c.name, Value(Decimal()));
  fpago->append(ceros);
  return fpago;
}

[[noreturn]] void sin_alias(std::string_view alias) {
  throw xbase::Error(xbase::condition::alias_not_found,
                     "Alias '" + std::string(alias) + "' is not found.");
}

// Gives an empty text both when there is no cursor and when the conversion throws. The conversion
// error is swallowed here and does not reach the application's error state.
std::string como_xml(std::optional<negocio::cursor_resultado>& fpago) {
  if (!fpago) return {};
  try {
    return xbase::cursor_to_xml(**fpago);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// Works in two stages: opening the tables, whose failure goes to the error state, and the walk,
// whose failure is journaled as well. The walk starts only when the cursor and all three tables
// are open.
std::string app::obtener_detalle_cobranzas(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  constexpr std::string_view procedimiento = "app.obtener_detalle_cobranzas";
  std::optional<negocio::cursor_resultado> fpago;
  std::optional<tabla> tipos;
  std::optional<tabla> lineas;
  std::optional<tabla> cabeceras;
  try {
    // With the cursor created first, a table that then fails to open still leaves a cursor for
    // como_xml to convert.
    fpago.emplace(negocio::crear_auxi_fpago_ventas(run_.session()));
    tipos.emplace(run_, "VENTAS_COMPROBANTES", "CODIGO");
    lineas.emplace(run_, "BODYVENTAS", "CODIGO");
    cabeceras.emplace(run_, "HEADVENTAS", "FECHA");
  } catch (const std::exception& e) {
    negocio::fallar(*this, e);
  }
  try {
    if (!fpago) sin_alias("AUXI_FPAGO");
    // The message names HEADVENTAS whichever of the three tables is missing.
    if (!tipos || !lineas || !cabeceras) sin_alias("HEADVENTAS");
    negocio::recorrer_periodo(*cabeceras, "FECHA", tddesde, tdhasta, [&] {
      const negocio::documento_venta d = negocio::leer_documento_venta(*cabeceras);
      if (d.anulado) return;
      const negocio::tipo_venta t = negocio::leer_tipo_venta(*tipos, d.talon);
      if (!negocio::es_venta_o_devolucion_ticket(t)) return;
      Decimal suma;
      negocio::recorrer_lineas(*lineas, d.talon, d.codigo,
                               [&] { suma = suma + lineas->numero("IMPORTE"); });
      // A document whose lines do not add up exactly is left out whole. With a discount of 10.00
      // and lines of 100.00, only a total of 90.00 passes.
      if (!negocio::cuadra(d, suma)) return;
      // A credit note lowers the same column that a sale raises: 50.00 in cash goes in as -50.00.
      const Decimal signo(negocio::signo(t));
      const std::string sufijo = std::string("_") + negocio::clase_factura(d, t);
      if (d.condventa == "1") {
        // Columns and amounts are paired by position with campos_contado, so the third amount,
        // ICHEQUE, goes to ch. Reordering one list without the other would book money under the
        // wrong payment form.
        for (std::size_t i = 0; i < d.contado.size(); ++i)
          fpago->sumar(std::string(columnas_contado[i]) + sufijo, d.contado[i] * signo);
      } else {
        fpago->sumar("cta" + sufijo, d.total * signo);
      }
    });
  } catch (const std::exception& e) {
    negocio::fallar_y_registrar(*this, e, procedimiento);
  }
  // Only the cursor is needed from here on, so the tables are released in the reverse order of
  // their opening.
  cabeceras.reset();
  lineas.reset();
  tipos.reset();
  return como_xml(fpago);
}

// Follows the same two stages as the sales breakdown, but takes the amounts as stored, with no
// sign and no check against lines. Only types whose function contains COMPRA count, so a type
// whose function is just CREDITO adds nothing.
std::string app::obtener_detalle_pagos(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  constexpr std::string_view procedimiento = "app.obtener_detalle_pagos";
  std::optional<negocio::cursor_resultado> fpago;
  std::optional<tabla> tipos;
  std::optional<tabla> compras;
  try {
    fpago.emplace(crear_auxi_fpago_compras(run_.session()));
    tipos.emplace(run_, "COMPRAS_COMPROBANTES", "CODIGO");
    // FECHA2 is the name of the order, while the walk below compares the field FECFACT.
    compras.emplace(run_, "HEADCOMPRAS", "FECHA2");
  } catch (const std::exception& e) {
    negocio::fallar(*this, e);
  }
  try {
    if (!fpago) sin_alias("AUXI_FPAGO");
    if (!tipos || !compras) sin_alias("HEADCOMPRAS");
    negocio::recorrer_periodo(*compras, "FECFACT", tddesde, tdhasta, [&] {
      if (compras->logico("ANULADO")) return;
      // A purchase whose type is not in the types table is skipped.
      if (!tipos->buscar(Value(compras->texto("TALON")))) return;
      if (!negocio::contiene(negocio::mayusculas(tipos->texto("FUNCION")), "COMPRA")) return;
      const std::string dgi = compras->texto("DGI");
      // A purchase stays under _o unless it has LIBROIVA set and a DGI that is not blank. Then the
      // first character decides: a DGI starting with A or a goes to _a, and one starting with C
      // goes to _b like the rest.
      std::string sufijo = "_o";
      if (compras->logico("LIBROIVA") && !text::trim(dgi).empty())
        sufijo = negocio::letra_a(dgi) ? "_a" : "_b";
      if (compras->logico("CONTADO")) {
        for (const pago_compra& p : pagos_compra)
          fpago->sumar(std::string(p.columna) + sufijo, compras->numero(p.campo));
      } else {
        fpago->sumar("cta" + sufijo, compras->numero("TOTAL"));
      }
    });
  } catch (const std::exception& e) {
    negocio::fallar_y_registrar(*this, e, procedimiento);
  }
  compras.reset();
  tipos.reset();
  return como_xml(fpago);
}

}  // namespace velmora
