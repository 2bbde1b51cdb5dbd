// Where a period's money went: purchases, cash-outs and salaries split into merchandise and
// expense, and totalled per expense type (cost centre).
#include <functional>
#include <optional>

#include "clases/app.h"
#include "clases/app_negocio_clases.h"
#include "clases/app_negocio_error.h"
#include "clases/app_negocio_tablas.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/error.h"
#include "run_context.h"

namespace velmora {
namespace {

using negocio::tabla;
using xbase::Decimal;
using xbase::Value;

// Both reports below set this message when either date is empty.
constexpr std::string_view kSinPeriodo = "No indico el periodo a informar";

// A column that the product keeps as text or as a number, as a text of `ancho` digits.
std::string como_texto(tabla& t, std::string_view campo, int ancho) {
  // A number is rounded to whole digits and padded with zeros on the left, so that year 2024 and
  // month 3 join as "202403" and can be compared with the first six characters of a DTOS date. A
  // stored text is only trimmed, so "3" stays "3".
  const Value v = t->get(campo);
  if (v.kind() == xbase::ValueKind::text) return text::trim(v.text());
  // A null gives an empty text, which makes the comparison with the month fail.
  if (v.is_null()) return {};
  std::string digitos = v.as_decimal().rounded(0).to_string();
  if (digitos.size() < static_cast<std::size_t>(ancho))
    digitos.insert(0, static_cast<std::size_t>(ancho) - digitos.size(), '0');
  return digitos;
}

// The period's cash-outs: movements of a type whose trimmed function in capitals passes
// `es_egreso`, not cancelled; `visitar` gets each one's expense type and total.
void recorrer_egresos(tabla& tipos, tabla& movimientos, const xbase::Date& desde,
                      const xbase::Date& hasta,
                      const std::function<bool(const std::string&)>& es_egreso,
                      const std::function<void(const std::string&, const Decimal&)>& visitar) {
  // Both callers pass the types ordered by CODIGO and the movements ordered by FECHA, as the
  // search and the walk need. A movement whose type is not found is skipped, and the total is
  // passed on without a sign change.
  negocio::recorrer_periodo(movimientos, "FECHA", desde, hasta, [&] {
    if (movimientos.logico("ANULADO")) return;
    if (!tipos.buscar(Value(movimientos.texto("TALON")))) return;
    if (!es_egreso(negocio::mayusculas(text::trim(tipos.texto("FUNCION"))))) return;
    visitar(movimientos.texto("TIPOGASTO"), movimientos.numero("TOTAL"));
  });
}

// The period's purchases (invoices, debit and credit notes, not cancelled), by invoice date or,
// with `contable`, by the VAT book of the end date's month; `visitar` gets the expense type,
// the purchase's function (trimmed, in capitals) and its total.
void recorrer_compras(
    tabla& tipos, tabla& compras, const xbase::Date& desde, const xbase::Date& hasta, bool contable,
    const std::function<void(const std::string&, const std::string&, const Decimal&)>& visitar) {
  // The walk starts at the key of the start date in whatever order the caller selected, so the
  // order must go with `contable`: FECIVA when it is true, FECHA2 when it is false.
  const std::string fin = hasta.dtos();
  const std::string mes_fin = fin.substr(0, 6);
  auto seguir = [&] {
    // For an end date of 31 March 2024 the book's year and month must read "202403". The start
    // date only sets where the walk begins.
    if (contable)
      return como_texto(compras, "ANOIVA", 4) + como_texto(compras, "MESIVA", 2) == mes_fin;
    // DTOS texts are year, month and day in eight digits, so comparing them as texts follows the
    // order of the dates.
    return compras.fecha("FECFACT").dtos() <= fin;
  };
  negocio::recorrer(compras, desde.dtos(), seguir, [&] {
    if (compras.logico("ANULADO")) return;
    std::string funcion;
    if (tipos.buscar(Value(compras.texto("TALON"))))
      funcion = negocio::mayusculas(text::trim(tipos.texto("FUNCION")));
    // The test runs the opposite way to `contiene`: the function must lie inside this list. DEBITO
    // passes, while NOTA CREDITO does not.
    if (!negocio::es_parte_de(funcion, "COMPRA-DEBITO-CREDITO")) return;
    visitar(compras.texto("TIPOGASTO"), funcion, compras.numero("TOTAL"));
  });
}

// The salaries of the start date's whole year.
void recorrer_sueldos(tabla& sueldos, const xbase::Date& desde,
                      const std::function<void(const Decimal&)>& visitar) {
  // For a start date of 15 March 2024 the prefix is "2024"; the end date plays no part.
  negocio::recorrer_prefijo(sueldos, "PERIODO", desde.dtos().substr(0, 4),
                            [&] { visitar(sueldos.numero("TOTAL")); });
}

}  // namespace

// Adds three sources into two sums, merchandise and expense, and derives the percentages from
// them. When a step throws, the later steps do not run, yet the result still carries all five
// properties with what was summed up to then. Callers therefore have to look at error_hubo before
// trusting the figures.
vacio app::obtener_informe_clasificacion_compra(const xbase::Date& tddesde,
                                                const xbase::Date& tdhasta, bool tlfecha_contable) {
  constexpr std::string_view procedimiento = "app.obtener_informe_clasificacion_compra";
  reiniciar_error();
  Decimal mercaderia;
  Decimal gasto;
  if (tddesde.empty() || tdhasta.empty()) {
    error_hubo = true;
    error_mensaje = std::string(kSinPeriodo);
  } else {
    // Each step runs only when the ones before went well.
    const std::vector<std::function<void(const std::string&)>> pasos = {
        [&](const std::string& incluidos) {
          tabla tipos(run_, "TESORERIA_COMPROBANTES", "COMPROB", "CODIGO");
          tabla movimientos(run_, "MOVITESORERIA", "GASTOS", "FECHA");
          // Only a function equal to EGRESO counts here, while obtener_compras_por_centro_costo
          // accepts any function that contains the word, so the two reports can differ in their
          // cash-outs.
          recorrer_egresos(
              tipos, movimientos, tddesde, tdhasta,
              [](const std::string& f) { return f == "EGRESO"; },
              [&](const std::string& tipo, const Decimal& total) {
                // The expense type is looked for inside the text of the setting. With "001,005"
                // the type 005 goes to merchandise and 010 to expense.
                Decimal& destino = negocio::contiene(incluidos, tipo) ? mercaderia : gasto;
                destino = destino + total;
              });
        },
        [&](const std::string& incluidos) {
          tabla tipos(run_, "COMPRAS_COMPROBANTES", "COMPROBC", "CODIGO");
          // The order has to agree with the flag passed to recorrer_compras, which starts from a
          // date key in it.
          tabla compras(run_, "HEADCOMPRAS", "COMPRAS", tlfecha_contable ? "FECIVA" : "FECHA2");
          recorrer_compras(
              tipos, compras, tddesde, tdhasta, tlfecha_contable,
              [&](const std::string& tipo, const std::string& funcion, const Decimal& total) {
                // The function arrives trimmed and in capitals, so the prefix test is enough. A
                // credit note of 200.00 takes 200.00 off its sum.
                const Decimal firmado = funcion.starts_with("CREDITO") ? -total : total;
                Decimal& destino = negocio::contiene(incluidos, tipo) ? mercaderia : gasto;
                destino = destino + firmado;
              });
        },
        [&](const std::string&) {
          tabla sueldos(run_, "SUELDOS", "SUELDOS", "PERIODO");
          // Salaries are not looked up in the setting; they go to expense in full.
          recorrer_sueldos(sueldos, tddesde, [&](const Decimal& total) { gasto = gasto + total; });
        },
    };
    try {
      // Read inside the try, so that a failure here is reported and journaled like that of a step.
      // A setting that is not text counts as empty, and then every type that is not empty falls
      // under expense.
      const std::string incluidos = [&] {
        const Value v = negocio::ajuste(run_, "cuenta_mercaderia_tipogasto_incluidos");
        return v.kind() == xbase::ValueKind::text ? v.text() : std::string();
      }();
      for (const auto& paso : pasos) paso(incluidos);
    } catch (const std::exception& e) {
      negocio::fallar_y_registrar(*this, e, procedimiento);
    }
  }

  const Decimal total = mercaderia + gasto;
  Decimal porc_mercaderia;
  Decimal porc_gasto;
  // The result of the division is dereferenced unchecked, so a zero total must not reach it; both
  // percentages then stay at zero. This also covers amounts that cancel each other out.
  if (!total.is_zero()) {
    porc_mercaderia = *Decimal::divide(mercaderia * Decimal(100), total, 2);
    // Taken as the remainder, so that the two always add up to 100: 100 out of 300 gives 33.33 and
    // 66.67, with no second rounding.
    porc_gasto = Decimal(100) - porc_mercaderia;
  }
  vacio r;
  r.agregar_propiedad("compra_total", Value(total));
  r.agregar_propiedad("compra_mercaderia_total", Value(mercaderia));
  r.agregar_propiedad("compra_mercaderia_porc", Value(porc_mercaderia));
  r.agregar_propiedad("compra_gasto_total", Value(gasto));
  r.agregar_propiedad("compra_gasto_porc", Value(porc_gasto));
  return r;
}

// Groups cash-outs, purchases and salaries into one row per expense type and returns the alias of
// the cursor that holds them. The alias is returned after a refused period or a failure too, so it
// does not tell success; error_hubo does.
std::string app::obtener_compras_por_centro_costo(const xbase::Date& tddesde,
                                                  const xbase::Date& tdhasta,
                                                  bool tlfecha_contable) {
  constexpr std::string_view procedimiento = "app.obtener_compras_por_centro_costo";
  reiniciar_error();
  const std::string alias = herramientas(run_).generar_alias();
  try {
    negocio::cursor_resultado centros(
        run_.session(), alias,
        {negocio::columna_texto("IDRUBRO", 3), negocio::columna_texto("RUBNOM", 50),
         negocio::columna_numero("TOTAL", 15, 2)},
        {{"RUBNOM", "RUBNOM"}, {"IDRUBRO", "IDRUBRO"}});
    // `sumar` searches by IDRUBRO, so this order must be set before the first amount is added.
    centros.ordenar("IDRUBRO");
    // A period without bounds is refused, as the classification refuses it.
    if (tddesde.empty() || tdhasta.empty()) {
      error_hubo = true;
      error_mensaje = std::string(kSinPeriodo);
      return alias;
    }

    // Adds an amount to the row of `id`, creating the row the first time. The name comes as a
    // function so that its lookup runs only for a new row; later amounts keep the name the row
    // began with.
    auto sumar = [&](const std::string& id, const std::function<std::string()>& nombre,
                     const Decimal& total) {
      std::string clave = id;
      // The key is brought to the width of IDRUBRO: "12" becomes "12 " and a longer id is cut to
      // three characters.
      clave.resize(3, ' ');
      if (!centros.buscar(Value(clave)))
        centros->append({{"IDRUBRO", Value(id)}, {"RUBNOM", Value(nombre())}});
      centros.sumar("TOTAL", total);
    };
    // Opens the step's tables with abrir_tabla and closes them with cerrar_tabla, however the
    // step ends.
    struct areas {
      app& a;
      std::vector<std::string> alias;
      // cerrar_tabla ignores an alias that is no longer in use, so a table already closed does no
      // harm here.
      ~areas() {
        for (const std::string& n : alias) a.cerrar_tabla(n);
      }
      tabla abrir(RunContext& run, std::string_view nombre, std::string_view orden) {
        const std::string n = a.abrir_tabla(nombre, orden);
        // The error abrir_tabla met goes on with its own number and message.
        if (n.empty())
          throw host::Error(a.error_mensaje.value_or(""),
                            a.error_objeto ? a.error_objeto->numero : 0);
        // Noted before the tabla object is built, so the alias is closed even if that construction
        // throws.
        alias.push_back(n);
        return tabla(run.session(), n);
      }
    };
    // The returned function keeps a reference to tipos_gasto and a copy of the code, so it must be
    // called while that table's block is still running. `sumar` calls it at once or not at all. An
    // unknown type gives an empty name.
    auto nombre_tipo = [](tabla& tipos_gasto, const std::string& tipo) {
      return [&tipos_gasto, tipo] {
        return tipos_gasto.buscar(Value(tipo)) ? text::trim(tipos_gasto.texto("NOMBRE"))
                                               : std::string();
      };
    };

    {
      // `paso` is declared before the tables, so it is destroyed after them and closes the aliases
      // once no tabla object uses them.
      areas paso{*this, {}};
      tabla tipos = paso.abrir(run_, "TESORERIA_COMPROBANTES", "CODIGO");
      tabla tipos_gasto = paso.abrir(run_, "TIPOGASTO", "CODIGO");
      tabla movimientos = paso.abrir(run_, "MOVITESORERIA", "FECHA");
      recorrer_egresos(
          tipos, movimientos, tddesde, tdhasta,
          [](const std::string& f) { return negocio::contiene(f, "EGRESO"); },
          [&](const std::string& tipo, const Decimal& total) {
            // Movements without an expense type share the row ZZZ, which sorts after numeric
            // codes.
            if (text::trim(tipo).empty())
              sumar(
                  "ZZZ", [] { return std::string("SIN RUBRO ASIGNADO"); }, total);
            else
              sumar(tipo, nombre_tipo(tipos_gasto, tipo), total);
          });
    }
    {
      areas paso{*this, {}};
      tabla tipos_gasto = paso.abrir(run_, "TIPOGASTO", "CODIGO");
      tabla tipos = paso.abrir(run_, "COMPRAS_COMPROBANTES", "CODIGO");
      tabla compras = paso.abrir(run_, "HEADCOMPRAS", tlfecha_contable ? "FECIVA" : "FECHA2");
      recorrer_compras(
          tipos, compras, tddesde, tdhasta, tlfecha_contable,
          [&](const std::string& tipo, const std::string& funcion, const Decimal& total) {
            // Credit notes are subtracted, so the total of a row can fall below zero.
            const Decimal firmado = negocio::contiene(funcion, "CREDITO") ? -total : total;
            // This is the same ZZZ row that the cash-outs use. Its name ends in COMPRA only when
            // no cash-out without a type created the row first.
            if (text::trim(tipo).empty())
              sumar(
                  "ZZZ", [] { return std::string("SIN RUBRO ASIGNADO - COMPRA"); }, firmado);
            else
              sumar(tipo, nombre_tipo(tipos_gasto, tipo), firmado);
          });
    }
    {
      areas paso{*this, {}};
      tabla sueldos = paso.abrir(run_, "SUELDOS", "PERIODO");
      // All salaries of the year gather in the single row YYY.
      recorrer_sueldos(sueldos, tddesde, [&](const Decimal& total) {
        sumar(
            "YYY", [] { return std::string("SUELDOS"); }, total);
      });
    }
  } catch (const std::exception& e) {
    negocio::fallar_y_registrar(*this, e, procedimiento);
  }
  return alias;
}

// Opens a table under a generated alias and returns that alias, or an empty text on failure. A
// blank table name also gives an empty text, but leaves the error state untouched. The caller owns
// the opened table and must pass the alias to cerrar_tabla.
std::string app::abrir_tabla(std::string_view tcdbf, std::string_view tcorder) {
  if (text::trim(tcdbf).empty()) return {};
  const std::string alias = herramientas(run_).generar_alias();
  xbase::Session& session = run_.session();
  try {
    xbase::OpenOptions opciones;
    opciones.alias = alias;
    // Lets a table that is already open in the session be opened once more under another alias,
    // with its own position.
    opciones.again = true;
    opciones.exclusive = false;
    xbase::Table& t = session.use(text::trim(tcdbf), opciones);
    auto indice = xbase::TableIndex::attach(t);
    if (!text::trim(tcorder).empty()) indice->set_order(t, text::trim(tcorder));
  } catch (const std::exception& e) {
    // If attaching the index or setting the order fails, the table is already open under an alias
    // the caller will never receive, so it has to be closed here.
    if (session.used(alias)) session.close(alias);
    negocio::fallar(*this, e);
    return {};
  }
  return alias;
}

// An empty or unused alias is ignored, so calling this twice for the same alias is allowed.
void app::cerrar_tabla(std::string_view tcalias) {
  xbase::Session& session = run_.session();
  if (!tcalias.empty() && session.used(tcalias)) session.close(tcalias);
}

}  // namespace velmora
