// The rankings of a period: products, categories, customers, sellers, price lists and expense
// categories, each a cursor with every group numbered by rank.
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "clases/app.h"
#include "clases/app_negocio_clases.h"
#include "clases/app_negocio_error.h"
#include "clases/app_negocio_reglas.h"
#include "clases/app_negocio_tablas.h"
#include "clases/text.h"
#include "herramientas.h"
#include "run_context.h"
#include "xbase/xml/cursor_xml.h"

namespace velmora {
namespace {

using negocio::columna_numero;
using negocio::columna_texto;
using negocio::tabla;
using xbase::Decimal;
using xbase::Value;

// A ranking cursor: its groups found through the tag `id` while they are gathered, then
// numbered in the order of `total` descending.
class ranking {
 public:
  // The first column's width is taken as the width of the key, so each list of columns must begin
  // with "id". It must also have "total" for the tag and "orden" for numerar().
  ranking(xbase::Session& session, const std::string& alias, std::vector<xbase::FieldSpec> columnas)
      : cursor_(session, alias, columnas, {{"TOTAL", "total"}, {"id", "id"}}),
        ancho_id_(columnas.front().width) {
    // Ordering by id during the gathering lets buscar() find groups, and changing a total does not
    // move the row in the order in use.
    cursor_.ordenar("id");
  }

  // Makes the group's row current; a new row gets its key and `descripcion`.
  void grupo(const std::string& id,
             const std::function<std::vector<xbase::Assignment>()>& descripcion) {
    // Brings the key to the column's width, as the cursor stores it: "7" in a column of 3 is
    // sought as "7" and two blanks.
    std::string clave = id;
    clave.resize(static_cast<std::size_t>(ancho_id_), ' ');
    // For a known group the callback is not run, so the lookups behind a description happen once
    // per group and the name comes from the first row met.
    if (cursor_.buscar(Value(clave))) return;
    std::vector<xbase::Assignment> fila = descripcion();
    fila.emplace_back("id", Value(id));
    // The appended row becomes the current one, and the calls to sumar() that follow depend on
    // that.
    cursor_->append(fila);
  }
  // Adds to the row that the last grupo() made current, so grupo() must come first. The amount is
  // written at once; totals can be read back or ranked without volcar().
  void sumar(std::string_view campo, const Decimal& importe) { cursor_.sumar(campo, importe); }
  xbase::Table& operator*() { return *cursor_; }
  xbase::Table* operator->() { return &*cursor_; }

  // Among equal totals the later row comes first: the exact reverse of the ascending order.
  void numerar() {
    // Run this after the last addition: a total changed later would no longer match its rank.
    // Writing "orden" during the walk is harmless to it, as the column is not part of the TOTAL
    // key.
    cursor_.ordenar("TOTAL", true);
    int orden = 0;
    for (cursor_->go_top(); !cursor_->eof(); cursor_->skip())
      cursor_->replace("orden", Value(Decimal(++orden)));
    // Leaves the caller on the row ranked 1, or at the end when there are no groups.
    cursor_->go_top();
  }

 private:
  negocio::cursor_resultado cursor_;
  int ancho_id_;
};

// What a ranking of sales documents does with one taken document.
struct documento_ranking {
  // Both tables belong to the walk and are shared by its documents. The header stands on the
  // document being visited, and a visitor must not move it.
  tabla& cabeceras;
  tabla& lineas;
  // Multiplies amounts and quantities: with -1, a document of 100 takes 100 off its group.
  Decimal signo;
};

// Runs a ranking under its one handler: the cursor is created, `reunir` gathers the groups,
// the rows are numbered; on failure the error state is set and journaled and the cursor's name
// is still returned.
std::string ejecutar_ranking(app& a, RunContext& run, std::string_view procedimiento,
                             const std::vector<xbase::FieldSpec>& columnas,
                             const std::function<void(ranking&)>& reunir) {
  // Made before the try block so that there is a name to return even when creating the cursor
  // fails.
  const std::string alias = herramientas(run).generar_alias();
  try {
    // The ranking object ends with this block, but its cursor stays open under the alias for the
    // caller.
    ranking r(run.session(), alias, columnas);
    reunir(r);
    r.numerar();
  } catch (const std::exception& e) {
    // Groups gathered before the failure stay in the cursor. If reunir failed, numerar() has not
    // run and they carry no rank.
    negocio::fallar_y_registrar(a, e, procedimiento);
  }
  return alias;
}

// The sales walk of the rankings: the period's headers that are not cancelled and that pass
// `tomar`, with the sign it gives.
void recorrer_documentos(RunContext& run, const xbase::Date& desde, const xbase::Date& hasta,
                         const std::function<std::optional<int>(const negocio::tipo_venta&)>& tomar,
                         const std::function<void(documento_ranking&)>& visitar) {
  // The three tables are opened once for the whole walk, each under its own work area, so moving
  // one leaves the others on their rows.
  tabla tipos(run, "VENTAS_COMPROBANTES", "CODIGO");
  tabla lineas(run, "BODYVENTAS", "CODIGO");
  // The FECHA order is what recorrer_periodo() needs to start at the first day and stop after the
  // last.
  tabla cabeceras(run, "HEADVENTAS", "FECHA");
  negocio::recorrer_periodo(cabeceras, "FECHA", desde, hasta, [&] {
    if (cabeceras.logico("ANULADO")) return;
    const negocio::tipo_venta tipo = negocio::leer_tipo_venta(tipos, cabeceras.texto("TALON"));
    // No value means the document is left out; this is how each ranking chooses its document types
    // as well as their sign.
    const std::optional<int> signo = tomar(tipo);
    if (!signo) return;
    documento_ranking d{cabeceras, lineas, Decimal(*signo)};
    visitar(d);
  });
}

// Sales, debit notes and every credit note, with the rankings' sign.
std::optional<int> venta_debito_credito(const negocio::tipo_venta& t) {
  // The type is told by words inside its function text, in upper case as written here: any text
  // containing "CREDITO" qualifies, while "credito" would not.
  const std::string funcion = text::trim(t.funcion);
  if (!negocio::contiene(funcion, "VENTA") && !negocio::contiene(funcion, "CREDITO") &&
      !negocio::contiene(funcion, "DEBITO"))
    return std::nullopt;
  return negocio::signo_rankings(t);
}

// Every line of the document with its amount after the document's discount or surcharge and
// its quantity, both signed.
void recorrer_lineas_firmadas(documento_ranking& d,
                              const std::function<void(const Decimal&, const Decimal&)>& visitar) {
  // The flags and the percentage belong to the header, which does not move while the lines are
  // walked, so they are read once per document.
  const bool descuento = d.cabeceras.logico("DESCUENTO");
  const bool recargo = d.cabeceras.logico("RECARGO");
  // Turns a percentage into a factor: 10 becomes 0.10.
  const Decimal porcentaje = d.cabeceras.numero("DR_PORC") * Decimal::from_parts(1, 2);
  negocio::recorrer_lineas(d.lineas, d.cabeceras.texto("TALON"), d.cabeceras.texto("CODIGO"), [&] {
    Decimal importe = d.lineas.numero("IMPORTE");
    if (descuento || recargo) {
      const Decimal parte = importe * porcentaje;
      // With both flags set the discount wins. A line of 200 at 10 percent gives 180 with a
      // discount and 220 with a surcharge.
      importe = descuento ? importe - parte : importe + parte;
    }
    // The percentage changes the amount and not the quantity; the sign applies to both, so a
    // credited line of 180 for 2 units is passed on as -180 and -2.
    visitar(importe * d.signo, d.lineas.numero("CANTIDAD") * d.signo);
  });
}

// The id is 3 wide, which the group key "ZZZ" fills exactly. Rankings that count documents or
// expenses ask for no decimals in "unidades"; the one that adds quantities asks for 3.
std::vector<xbase::FieldSpec> columnas_simples(int ancho_unidades, int decimales_unidades) {
  return {columna_texto("id", 3),
          columna_numero("orden", 10),
          columna_texto("nombre", 100),
          columna_texto("texto", 40),
          columna_numero("total", 15, 2),
          columna_numero("unidades", ancho_unidades, decimales_unidades)};
}

}  // namespace

// Groups document lines by ARTICULO. Name and alternative code are copied from the first line met
// for the product, so a later line with another name does not change them.
std::string app::obtener_top5_productos(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  const std::vector<xbase::FieldSpec> columnas = {columna_texto("id", 7),
                                                  columna_texto("codalter", 20),
                                                  columna_numero("orden", 10),
                                                  columna_texto("nombre", 100),
                                                  columna_texto("texto", 40),
                                                  columna_numero("total", 15, 2),
                                                  columna_numero("unidades", 15, 3),
                                                  columna_numero("operac", 10)};
  return ejecutar_ranking(*this, run_, "app.obtener_top5_productos", columnas, [&](ranking& r) {
    recorrer_documentos(run_, tddesde, tdhasta, venta_debito_credito, [&](documento_ranking& d) {
      recorrer_lineas_firmadas(d, [&](const Decimal& importe, const Decimal& cantidad) {
        r.grupo(d.lineas.texto("ARTICULO"), [&] {
          return std::vector<xbase::Assignment>{{"nombre", Value(d.lineas.texto("NOMBRE"))},
                                                {"codalter", Value(d.lineas.texto("CODALTER"))}};
        });
        r.sumar("total", importe);
        r.sumar("unidades", cantidad);
        // Counts lines, not documents: a product on two lines of one document adds 2, and a
        // credited line also adds 1.
        r.sumar("operac", Decimal(1));
      });
    });
  });
}

// Groups document lines by the category of their product, which the line does not hold: the
// product is looked up first and its category after that. Two sources can serve the lookups, so
// four functions hide which one is in use and the walk below is the same for both.
std::string app::obtener_top5_rubros(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  // Selects this object's data session first, since the tables and the result cursor are opened in
  // the current one.
  run_.sessions.set_current(datasessionid);
  const std::vector<xbase::FieldSpec> columnas = {
      columna_texto("id", 3),         columna_numero("orden", 10),
      columna_texto("nombre", 100),   columna_texto("texto", 40),
      columna_numero("total", 15, 2), columna_numero("unidades", 15, 3),
      columna_numero("operac", 10)};
  return ejecutar_ranking(*this, run_, "app.obtener_top5_rubros", columnas, [&](ranking& r) {
    xbase::Session& session = run_.session();
    // The products and categories: the product's MySQL tables, or its local ones.
    std::optional<tabla> locales_rubros;
    std::optional<tabla> locales_articulos;
    std::optional<negocio::cursor_resultado> cursor_rubros;
    std::optional<negocio::cursor_resultado> cursor_articulos;
    std::vector<std::string> auxiliares;
    struct cerrar_auxiliares {
      xbase::Session& s;
      std::vector<std::string>& alias;
      // Closes the helper cursors on every way out, an exception included. The test for use
      // matters because an alias is listed before its cursor exists.
      ~cerrar_auxiliares() {
        for (const std::string& a : alias)
          if (s.used(a)) s.close(a);
      }
    } cierre{session, auxiliares};

    const Value habilitar = negocio::ajuste(run_, "mysql_habilitar");
    std::function<bool(const std::string&)> buscar_articulo;
    std::function<bool(const std::string&)> buscar_rubro;
    std::function<std::string(std::string_view)> de_articulo;
    std::function<std::string(std::string_view)> de_rubro;
    // Anything but a logical true, such as a null or a text, selects the local tables.
    if (habilitar.kind() == xbase::ValueKind::logical && habilitar.logical()) {
      auto traer = [&](tabla_mysql& clase, std::string_view columnas_mysql) {
        clase.tabla_auxiliar = herramientas(run_).generar_alias();
        clase.orden = "nombre";
        // Listed before the query runs, so a cursor left by a query that fails halfway is closed
        // too.
        auxiliares.push_back(clase.tabla_auxiliar);
        clase.devolver_registros(clase.obtener_condicion_filtro("", "codigo"), columnas_mysql);
        // Makes this object's data session current again after the query, so that the cursor is
        // looked for there.
        run_.sessions.set_current(datasessionid);
        xbase::Table& cursor = run_.session().table(clase.tabla_auxiliar);
        // The fetched cursor gets a CODIGO tag of its own, because the lookups seek by code for
        // every line walked.
        auto indice = xbase::TableIndex::attach(cursor);
        xbase::TagSpec spec;
        spec.name = "CODIGO";
        spec.key = "CODIGO";
        indice->create_tag(cursor, spec);
        indice->set_order(cursor, "CODIGO");
        return std::make_pair(&cursor, indice);
      };
      rubros clase_rubros(run_, datasessionid);
      clase_rubros.tabla = "rubros";
      auto [rub, rub_indice] = traer(clase_rubros, "codigo,nombre");
      articulos clase_articulos(run_, datasessionid);
      clase_articulos.tabla = "articulos";
      auto [art, art_indice] = traer(clase_articulos, "codigo,rubro");
      // The pointer and the index are copied into the functions because their names end with this
      // block, while the functions are called later in the walk. The copied shared pointer keeps
      // the index alive until then.
      buscar_articulo = [art_indice = art_indice, art = art](const std::string& codigo) {
        return art_indice->seek(*art, Value(codigo)) == xbase::SeekResult::found;
      };
      buscar_rubro = [rub_indice = rub_indice, rub = rub](const std::string& codigo) {
        return rub_indice->seek(*rub, Value(codigo)) == xbase::SeekResult::found;
      };
      // Reads the row that the last buscar_articulo() found, so it has a meaning only after a
      // search that returned true.
      de_articulo = [art = art](std::string_view campo) {
        const Value v = art->get(campo);
        return v.kind() == xbase::ValueKind::text ? v.text() : std::string();
      };
      de_rubro = [rub = rub](std::string_view campo) {
        const Value v = rub->get(campo);
        return v.kind() == xbase::ValueKind::text ? v.text() : std::string();
      };
    } else {
      locales_rubros.emplace(run_, "RUBROS", "CODIGO");
      locales_articulos.emplace(run_, "ARTICULOS", "CODIGO");
      // These capture by reference, unlike the ones above: the tables they use are declared
      // outside the block and outlast the walk.
      buscar_articulo = [&](const std::string& c) { return locales_articulos->buscar(Value(c)); };
      buscar_rubro = [&](const std::string& c) { return locales_rubros->buscar(Value(c)); };
      de_articulo = [&](std::string_view campo) { return locales_articulos->texto(campo); };
      de_rubro = [&](std::string_view campo) { return locales_rubros->texto(campo); };
    }

    recorrer_documentos(run_, tddesde, tdhasta, venta_debito_credito, [&](documento_ranking& d) {
      recorrer_lineas_firmadas(d, [&](const Decimal& importe, const Decimal& cantidad) {
        std::string rubro;
        // An unknown product leaves the category empty, so it falls into the same group as a
        // product whose category is blank.
        if (buscar_articulo(d.lineas.texto("ARTICULO"))) rubro = de_articulo("RUBRO");
        if (text::trim(rubro).empty()) {
          // One shared group takes all lines without a category, so the totals of the ranking
          // still cover every line walked.
          r.grupo("ZZZ", [] {
            return std::vector<xbase::Assignment>{
                {"nombre", Value("PRODUCTOS SIN RUBRO ASIGNADO")}};
          });
        } else {
          r.grupo(rubro, [&] {
            std::string nombre;
            if (buscar_rubro(rubro)) nombre = text::trim(de_rubro("NOMBRE"));
            // Used both when the category is missing from its table and when its name is blank:
            // category 012 shows as "RUBRO: 012 SIN NOMBRE".
            if (nombre.empty()) nombre = "RUBRO: " + rubro + " SIN NOMBRE";
            return std::vector<xbase::Assignment>{{"nombre", Value(nombre)}};
          });
        }
        // By now one of the two branches has made the group's row current, so the additions are
        // common to both.
        r.sumar("total", importe);
        r.sumar("unidades", cantidad);
        r.sumar("operac", Decimal(1));
      });
    });
  });
}

// Groups whole documents by customer and walks their lines just for the quantities and the
// different products. Each customer's share is measured against the period's total.
std::string app::obtener_top5_clientes(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                       std::optional<xbase::Decimal> tntotal_venta_periodo) {
  const std::vector<xbase::FieldSpec> columnas = {
      columna_texto("id", 5),         columna_numero("orden", 10),     columna_texto("nombre", 100),
      columna_texto("direccion", 50), columna_texto("telefo1", 30),    columna_texto("texto", 40),
      columna_numero("total", 15, 2), columna_numero("unidades", 10),  columna_numero("nroprod", 8),
      columna_numero("porc", 9, 2),   columna_numero("uniprod", 13, 2)};
  Decimal total_periodo = tntotal_venta_periodo.value_or(Decimal());
  // A total given as zero is treated like one not given. This runs before ejecutar_ranking(), so
  // its handler does not cover a failure here.
  if (total_periodo.is_zero()) total_periodo = calcular_venta_total(tddesde, tdhasta);
  return ejecutar_ranking(*this, run_, "app.obtener_top5_clientes", columnas, [&](ranking& r) {
    tabla clientes(run_, "CLIENTES", "CODIGO");
    // The products bought by each account, kept over the whole walk so that a product bought again
    // in a later document is not counted twice.
    std::map<std::string, std::set<std::string>> productos;
    // This ranking has its own choice of documents and its own sign, not those of
    // venta_debito_credito().
    auto tomar = [](const negocio::tipo_venta& t) -> std::optional<int> {
      if (!negocio::es_venta_o_devolucion_ticket(t)) return std::nullopt;
      return negocio::signo(t);
    };
    recorrer_documentos(run_, tddesde, tdhasta, tomar, [&](documento_ranking& d) {
      const std::string cuenta = d.cabeceras.texto("CUENTA");
      // Documents without an account are left out altogether; the other rankings gather such cases
      // in a group of their own, or under a blank key.
      if (text::trim(cuenta).empty()) return;
      r.grupo(cuenta, [&] {
        // The name comes from the first document's header, so a customer missing from CLIENTES
        // still has one and lacks just the address and telephone.
        std::vector<xbase::Assignment> fila{{"nombre", Value(d.cabeceras.texto("RAZON"))}};
        if (clientes.buscar(Value(cuenta))) {
          fila.emplace_back("direccion", Value(clientes.texto("DIRECCION")));
          fila.emplace_back("telefo1", Value(clientes.texto("TELEFO1")));
        }
        return fila;
      });
      // The header's total is taken as it stands, so the document's discount or surcharge is not
      // worked out again here.
      r.sumar("total", d.cabeceras.numero("TOTAL") * d.signo);
      // Counts documents without regard to sign: one that is subtracted from the total still adds
      // 1.
      r.sumar("unidades", Decimal(1));
      std::set<std::string>& comprados = productos[cuenta];
      negocio::recorrer_lineas(d.lineas, d.cabeceras.texto("TALON"), d.cabeceras.texto("CODIGO"),
                               [&] {
                                 r.sumar("uniprod", d.lineas.numero("CANTIDAD") * d.signo);
                                 // The set ignores repeats, and returned products enter it like
                                 // sold ones.
                                 comprados.insert(d.lineas.texto("ARTICULO"));
                               });
      // Replaced and not added, since the set already covers the earlier documents: after lines
      // for A, B and A the column holds 2.
      r->replace("nroprod", Value(Decimal(static_cast<std::int64_t>(comprados.size()))));
      // Worked out again after each document from the total just written, so the last one leaves
      // the final share: 250 out of 1000 gives 25.00. A period total of zero gives 0 and avoids
      // the division.
      const Decimal porc =
          total_periodo.is_zero()
              ? Decimal()
              : *Decimal::divide(r->get("total").as_decimal() * Decimal(100), total_periodo, 2);
      r->replace("porc", Value(porc));
    });
  });
}

// Groups whole documents by the seller named in the header; no lines are read.
std::string app::obtener_top5_vendedores(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  return ejecutar_ranking(
      *this, run_, "app.obtener_top5_vendedores", columnas_simples(10, 0), [&](ranking& r) {
        tabla vendedores(run_, "VENDEDORES", "CODIGO");
        recorrer_documentos(run_, tddesde, tdhasta, venta_debito_credito,
                            [&](documento_ranking& d) {
                              const std::string vendedor = d.cabeceras.texto("VENDEDOR");
                              // Trimming serves this test alone; the search and the group use the
                              // code with its blanks, as the table stores it.
                              if (text::trim(vendedor).empty()) {
                                r.grupo("ZZZ", [] {
                                  return std::vector<xbase::Assignment>{
                                      {"nombre", Value("VENTAS SIN VENDEDOR ASIGNADO")}};
                                });
                              } else {
                                r.grupo(vendedor, [&] {
                                  std::string nombre;
                                  // A seller missing from the table keeps its own group with an
                                  // empty name and is not moved to "ZZZ".
                                  if (vendedores.buscar(Value(vendedor)))
                                    nombre = vendedores.texto("NOMBRE");
                                  return std::vector<xbase::Assignment>{{"nombre", Value(nombre)}};
                                });
                              }
                              // The amount is the header's total with its sign, and "unidades"
                              // below counts documents.
                              r.sumar("total", d.cabeceras.numero("TOTAL") * d.signo);
                              r.sumar("unidades", Decimal(1));
                            });
      });
}

// Groups lines by the price list each was sold from, so one document can add to several groups.
std::string app::obtener_top5_listas(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  return ejecutar_ranking(
      *this, run_, "app.obtener_top5_listas", columnas_simples(15, 3), [&](ranking& r) {
        tabla listas(run_, "LISTASDEPRECIOS", "CODIGO");
        recorrer_documentos(
            run_, tddesde, tdhasta, venta_debito_credito, [&](documento_ranking& d) {
              recorrer_lineas_firmadas(d, [&](const Decimal& importe, const Decimal& cantidad) {
                const std::string lista = d.lineas.texto("LISTA");
                // A blank list code is not set apart: its lines form a group under the blank key.
                r.grupo(lista, [&] {
                  std::string nombre;
                  Decimal utilidad;
                  if (listas.buscar(Value(lista))) {
                    nombre = text::trim(listas.texto("NOMBRE"));
                    utilidad = listas.numero("UTILIDAD");
                  }
                  // The margin is rounded to a whole number for the name: list MINORISTA with
                  // 35.40 becomes "MINORISTA - 35%". A list that is not found has no name and a
                  // margin of zero, which gives " - 0%".
                  nombre += " - " + utilidad.rounded(0).to_string() + "%";
                  return std::vector<xbase::Assignment>{{"nombre", Value(nombre)}};
                });
                r.sumar("total", importe);
                r.sumar("unidades", cantidad);
              });
            });
      });
}

// The rows come from a query's XML and not from the sales walk, so there are no document types to
// choose and no sign to apply.
std::string app::obtener_top5_gastos(const xbase::Date& tddesde, const xbase::Date& tdhasta) {
  return ejecutar_ranking(
      *this, run_, "app.obtener_top5_gastos", columnas_simples(10, 0), [&](ranking& r) {
        const std::string excluidos =
            negocio::ajuste_texto(run_, "gastos_informe_rubros_excluidos");
        const std::string xml = consultas(run_).obtener_gastos(tddesde, tdhasta, "", excluidos);
        // With no XML the ranking ends here without groups; numerar() still runs and the caller
        // gets an empty cursor.
        if (text::trim(xml).empty()) return;
        xbase::Session& session = run_.session();
        const std::string alias = herramientas(run_).generar_alias();
        xbase::Table& gastos = xbase::xml_to_cursor(session, xml, alias);
        struct cerrar {
          xbase::Session& s;
          const std::string& a;
          // Closes the helper cursor when the walk ends or throws. It holds a reference to alias,
          // which is declared before it and so outlives it.
          ~cerrar() {
            if (s.used(a)) s.close(a);
          }
        } cierre{session, alias};
        for (gastos.go_top(); !gastos.eof(); gastos.skip()) {
          const Value id = gastos.get("IDRUBRO");
          // A null or any id that is not text becomes empty and so lands in the "ZZZ" group below.
          const std::string rubro = id.kind() == xbase::ValueKind::text ? id.text() : "";
          if (text::trim(rubro).empty()) {
            r.grupo("ZZZ", [] {
              return std::vector<xbase::Assignment>{{"nombre", Value("GASTO SIN RUBRO ASIGNADO")}};
            });
          } else {
            // Taken as a value and not as text, so it is passed on to the group just as the query
            // gave it.
            const Value nombre = gastos.get("RUBNOM");
            r.grupo(rubro, [&] { return std::vector<xbase::Assignment>{{"nombre", nombre}}; });
          }
          const Value total = gastos.get("TOTAL");
          // An expense without a total adds nothing to the amount but is still counted in
          // "unidades".
          r.sumar("total", total.is_null() ? Decimal() : total.as_decimal());
          r.sumar("unidades", Decimal(1));
        }
      });
}

}  // namespace velmora
