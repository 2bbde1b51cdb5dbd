// The sales figures of a period: sales with their cost and count, the payment forms, the daily
// series of sales and collections, the payment form by invoice kind and the documents whose
// lines do not add up to their header.
#include "clases/app_negocio_ventas.h"

#include "clases/app.h"
#include "clases/app_negocio_error.h"
#include "clases/text.h"
#include "run_context.h"
#include "xbase/error.h"
#include "xbase/xml/cursor_xml.h"

namespace velmora {
namespace negocio {
namespace {

using xbase::Decimal;
using xbase::Value;

// Walks the sales headers of a date range and gathers amounts, costs, counts and payment forms in
// one venta_en_curso, from which the result object is built. calcular_venta and
// calcular_venta_facturado differ in index order and document filter; both run through
// recorrer_ventas, which creates the cursors, opens the tables, applies the headers that pass the
// filter and closes the tables. Column handles are looked up once, after exigir_recorrido has
// found the cursors and tables present. Gathered sums must go through volcar_sumas before the
// cursors are turned into XML.
constexpr std::array<std::string_view, 6> prefijos_fpago = {"ef", "ta", "ch", "tr", "mp", "cta"};

// The AUXI_FPAGO columns of each payment form (in the order of formas_pago) by invoice kind.
constexpr std::array<std::array<std::string_view, 3>, 6> columnas_fpago = {{
    {"ef_a", "ef_b", "ef_o"},
    {"ta_a", "ta_b", "ta_o"},
    {"ch_a", "ch_b", "ch_o"},
    {"cta_a", "cta_b", "cta_o"},
    {"mp_a", "mp_b", "mp_o"},
    {"tr_a", "tr_b", "tr_o"},
}};

// Stops the build if the rows of columnas_fpago leave the order of formas_pago, since one index is
// used for both. Swapping the "cta" and "mp" rows, for instance, fails here. The order of the
// suffixes inside a row is not checked; it has to agree with clase_de_columna.
static_assert([] {
  for (std::size_t i = 0; i < formas_pago.size(); ++i)
    for (const std::string_view columna : columnas_fpago[i])
      if (!columna.starts_with(formas_pago[i].columna) ||
          columna[formas_pago[i].columna.size()] != '_')
        return false;
  return true;
}());

// Any letter other than 'a' or 'b' falls into the "_o" column.
std::size_t clase_de_columna(char clase) {
  return clase == 'a' ? 0 : clase == 'b' ? 1 : 2;
}

[[noreturn]] void sin_alias(std::string_view alias) {
  throw xbase::Error(xbase::condition::alias_not_found,
                     "Alias '" + std::string(alias) + "' is not found.");
}

// Whether a sales document counts for the report kind, given the invoiced test that the
// routine applies and the invoice letter.
bool cuenta_para(std::string_view tipo, bool facturado, bool es_a) {
  // Kinds "02" and "03" split "01" by the invoiced test, and "04" and "05" split "02" by the
  // letter. An invoiced document without letter A therefore counts for "01", "02" and "05". An
  // unknown kind counts nothing.
  if (tipo == "01") return true;
  if (tipo == "02") return facturado;
  if (tipo == "03") return !facturado;
  if (tipo == "04") return facturado && es_a;
  if (tipo == "05") return facturado && !es_a;
  return false;
}

// Turns a setup step that failed earlier into an error before any null pointer or empty optional
// is used. The first gap in this order gives the message: if BODYVENTAS fails to open, HEADVENTAS
// was not opened either, and the error names HEADVENTAS.
void exigir_recorrido(const venta_en_curso& v) {
  if (!v.diaria) sin_alias("AUXI_VENTA_DIARIA");
  if (!v.fpago) sin_alias("AUXI_FPAGO");
  if (!v.mal) sin_alias("AUXIMAL");
  if (!v.ta) sin_alias("AUXITA");
  if (!v.cabeceras) sin_alias("HEADVENTAS");
  if (!v.tipos) sin_alias("VENTAS_COMPROBANTES");
  if (!v.lineas) sin_alias("BODYVENTAS");
}

// Leaves AUXI_VENTA_DIARIA on the row of the date, which the caller then adds to. For dates 3, 3,
// 4 the first searches and appends, the second jumps to the remembered record and the third
// searches again. A date that comes back later is found by the search, so it gets no second row.
void fila_diaria(venta_en_curso& v, const xbase::Date& fecha) {
  xbase::Table& diaria = **v.diaria;
  if (v.dia && v.dia->first == fecha) {
    diaria.go_to(v.dia->second);
    return;
  }
  if (!v.diaria->buscar(Value(fecha.dtos())))
    diaria.append(
        {{"fecha", Value(fecha)}, {"venta", Value(Decimal())}, {"cobranza", Value(Decimal())}});
  v.dia.emplace(fecha, diaria.recno());
}

bool funcion_de_venta(std::string_view funcion) {
  return contiene(funcion, "VENTA") || contiene(funcion, "CREDITO") || contiene(funcion, "DEBITO");
}

// The returned reference stays valid while further types are added, because unordered_map does not
// move its elements when it grows.
const venta_en_curso::tipo_leido& tipo_leido_de(venta_en_curso& v, const std::string& talon) {
  auto found = v.tipos_leidos.find(talon);
  if (found == v.tipos_leidos.end()) {
    venta_en_curso::tipo_leido leido{.tipo = leer_tipo_venta(*v.tipos, talon)};
    // Trimming matters for the next test: "VENTA" is a part of the list, but "VENTA" followed by
    // padding blanks is not.
    const std::string funcion = text::trim(leido.tipo.funcion_mayusculas);
    leido.de_la_venta = es_parte_de(funcion, "VENTA-DEBITO-CREDITO-COBRANZA");
    leido.de_venta = funcion_de_venta(funcion);
    found = v.tipos_leidos.emplace(talon, std::move(leido)).first;
  }
  return found->second;
}

const tipo_venta& tipo_de(venta_en_curso& v, const std::string& talon) {
  return tipo_leido_de(v, talon).tipo;
}

// The count is raised before the division, so the divisor is at least 1: amounts of 100 and 50
// give 150 over 2 operations and an average of 75.
void sumar_forma(venta_en_curso& v, std::size_t forma, const Decimal& importe) {
  cifras_forma& f = v.formas[forma];
  f.importe = f.importe + importe;
  ++f.operaciones;
  f.promedio = *Decimal::divide(f.importe, Decimal(f.operaciones), 2);
  // The share at this document: later documents of other forms do not change it.
  f.porcentaje =
      positivo(v.venta) ? *Decimal::divide(f.importe * Decimal(100), v.venta, 12) : Decimal();
}

void agregar_tipo(venta_en_curso& v, const documento_venta& d, const tipo_venta& t) {
  if (!v.ta->buscar(Value(d.talon)))
    (*v.ta)->append({{"talon", Value(d.talon)}, {"nombre", Value(t.nombre)}});
}

// One selected document of a walk: a sales document (counted or not for the kind) or a
// collection.
void aplicar_documento(venta_en_curso& v, const columnas_venta& k, const documento_venta& d,
                       const tipo_venta& t, bool es_venta, bool cuenta, bool con_tipos) {
  // An annulled sale gets the factor 0: it still raises nro_ventas and gets its daily row, but
  // adds no money. An annulled collection leaves no trace at all.
  const Decimal signo_doc(d.anulado ? 0 : signo(t));
  // Collections only feed the daily series, with their total unsigned and whatever the report
  // kind, since `cuenta` is tested further down.
  if (!es_venta) {
    if (d.anulado) return;
    fila_diaria(v, d.fecha);
    v.diaria->acumular(k.cobranza, d.total);
    return;
  }
  if (!cuenta) return;
  const Decimal importe = d.total * signo_doc;
  // Must come before the payment forms are noted, because sumar_forma divides by this total.
  v.venta = v.venta + importe;
  ++v.nro_ventas;
  fila_diaria(v, d.fecha);
  v.diaria->acumular(k.venta, importe);
  if (con_tipos) agregar_tipo(v, d, t);
  if (d.anulado) return;

  Decimal costo;
  Decimal suma;
  tabla& lineas = *v.lineas;
  for (lineas_de_documento l(lineas, k.clave_linea, d.talon, d.codigo); l.hay(); l.siguiente()) {
    const Decimal linea = lineas.numero(k.importe);
    costo = costo + costo_linea(lineas.numero(k.realcon), lineas.numero(k.cantidad), linea);
    suma = suma + linea;
  }
  // The sign is applied once to the cost of the whole document, while `suma` stays unsigned to be
  // compared with the unsigned header total. A document that does not add up is listed in AUXIMAL
  // and still counts in all the figures.
  v.costo = v.costo + costo * signo_doc;
  if (!cuadra(d, suma))
    (*v.mal)->append({{"fecha", Value(d.fecha)},
                      {"talon", Value(d.talon)},
                      {"codigo", Value(d.codigo)},
                      {"razon", Value(v.cabeceras->texto("RAZON"))},
                      {"total", Value(d.total)},
                      {"detalle", Value(suma)}});

  const std::size_t clase = clase_de_columna(clase_factura(d, t));
  auto anotar = [&](std::size_t forma, const Decimal& monto) {
    // The amounts are tested as positive before the sign is applied, so a document with a negative
    // sign still reaches its payment form and lowers it, while counting as one more operation.
    sumar_forma(v, forma, monto * signo_doc);
    v.fpago->acumular(k.fpago[forma][clase], monto * signo_doc);
  };
  // A document paid 60 in cash and 40 by card adds one operation to each form. forma_de_contado
  // skips index 3, the current account, so the fourth amount goes to form 4. Without cash payment
  // the whole total goes to the current account.
  if (es_contado(d)) {
    for (std::size_t i = 0; i < d.contado.size(); ++i)
      if (positivo(d.contado[i])) anotar(forma_de_contado[i], d.contado[i]);
  } else if (positivo(d.total)) {
    anotar(forma_ctacte, d.total);
  }
}

// The result object; a failure while building it leaves the properties added so far.
vacio resultado(venta_en_curso& v) {
  vacio r;
  try {
    r.agregar_propiedad("venta", Value(v.venta));
    r.agregar_propiedad("nro_ventas", Value(Decimal(v.nro_ventas)));
    r.agregar_propiedad("costo", Value(v.costo));
    for (std::size_t i = 0; i < formas_pago.size(); ++i) {
      const std::string raiz(formas_pago[i].propiedad);
      const cifras_forma& f = v.formas[i];
      r.agregar_propiedad(raiz, Value(f.importe));
      r.agregar_propiedad(raiz + "_porcentaje", Value(f.porcentaje));
      r.agregar_propiedad(raiz + "_promedio", Value(f.promedio));
      r.agregar_propiedad(raiz + "_operaciones", Value(Decimal(f.operaciones)));
    }
    // A missing cursor ends the building here, so the figures above are kept and both XML
    // properties are absent.
    if (!v.diaria) sin_alias("AUXI_VENTA_DIARIA");
    r.agregar_propiedad("xml_vta_diaria", Value(xbase::cursor_to_xml(**v.diaria)));
    if (!v.fpago) sin_alias("AUXI_FPAGO");
    r.agregar_propiedad("xml_fpago", Value(xbase::cursor_to_xml(**v.fpago)));
  } catch (const std::exception&) {
    // Not reported: the screen gets what could be built.
  }
  return r;
}

// The three tables of a sales walk, each opened again under its own work-area name.
struct tablas_venta {
  std::optional<tabla> tipos;
  std::optional<tabla> lineas;
  std::optional<tabla> cabeceras;

  // If one opening throws, the tables after it stay empty, and enlazar then hands them on as null
  // pointers.
  void abrir(RunContext& run, std::string_view orden) {
    tipos.emplace(run, "VENTAS_COMPROBANTES", "CODIGO");
    lineas.emplace(run, "BODYVENTAS", "CODIGO");
    cabeceras.emplace(run, "HEADVENTAS", orden);
  }
  void cerrar() {
    cabeceras.reset();
    lineas.reset();
    tipos.reset();
  }
  void enlazar(venta_en_curso& v) {
    v.tipos = tipos ? &*tipos : nullptr;
    v.lineas = lineas ? &*lineas : nullptr;
    v.cabeceras = cabeceras ? &*cabeceras : nullptr;
  }
};

}  // namespace

// Dereferences the tables and cursors unchecked, so exigir_recorrido has to run first. The fpago
// handles are indexed by form and then by invoice kind: fpago[3][1] is "cta_b".
columnas_venta::columnas_venta(const venta_en_curso& v)
    : cabecera(*v.cabeceras),
      clave_linea(*v.lineas),
      importe(v.lineas->fijar("IMPORTE")),
      realcon(v.lineas->fijar("REALCON")),
      cantidad(v.lineas->fijar("CANTIDAD")),
      venta(v.diaria->fijar("venta")),
      cobranza(v.diaria->fijar("cobranza")) {
  for (std::size_t i = 0; i < fpago.size(); ++i)
    for (std::size_t j = 0; j < fpago[i].size(); ++j)
      fpago[i][j] = v.fpago->fijar(columnas_fpago[i][j]);
}

// Accepts missing cursors because it also runs after a walk that failed during setup.
void volcar_sumas(venta_en_curso& v) {
  if (v.diaria) v.diaria->volcar();
  if (v.fpago) v.fpago->volcar();
}

// The columns are laid out in the order of prefijos_fpago, which is not that of formas_pago; this
// does no harm because they are looked up by name. The zero row gives the sums a record to be
// added to.
cursor_resultado crear_auxi_fpago_ventas(xbase::Session& session) {
  std::vector<xbase::FieldSpec> columnas;
  std::vector<xbase::Assignment> ceros;
  for (std::string_view prefijo : prefijos_fpago)
    for (const char* sufijo : {"_a", "_b", "_o"})
      columnas.push_back(columna_numero(std::string(prefijo) + sufijo, 13, 2));
  cursor_resultado fpago(session, "AUXI_FPAGO", columnas);
  for (const xbase::FieldSpec& c : columnas) ceros.emplace_back(c.name, Value(Decimal()));
  fpago->append(ceros);
  return fpago;
}

void crear_cursores_venta(xbase::Session& session, venta_en_curso& v) {
  // The tag expression has to stay DTOS(fecha), since fila_diaria searches with the text that
  // fecha.dtos() gives.
  v.diaria.emplace(
      session, "AUXI_VENTA_DIARIA",
      std::vector<xbase::FieldSpec>{columna_fecha("fecha"), columna_numero("venta", 13, 4),
                                    columna_numero("cobranza", 13, 4)},
      std::vector<cursor_resultado::etiqueta>{{"fecha", "DTOS(fecha)"}});
  v.diaria->ordenar("fecha");
  v.fpago.emplace(crear_auxi_fpago_ventas(session));
  v.mal.emplace(session, "AUXIMAL",
                std::vector<xbase::FieldSpec>{
                    columna_fecha("fecha"), columna_texto("talon", 3), columna_texto("codigo", 12),
                    columna_texto("razon", 80), columna_numero("total", 13, 2),
                    columna_numero("detalle", 13, 2)},
                std::vector<cursor_resultado::etiqueta>{{"fecha", "DTOS(fecha)"}});
  v.mal->ordenar("fecha");
  v.ta.emplace(
      session, "AUXITA",
      std::vector<xbase::FieldSpec>{columna_texto("talon", 3), columna_texto("nombre", 50)},
      std::vector<cursor_resultado::etiqueta>{{"talon", "talon"}});
  v.ta->ordenar("talon");
}

}  // namespace negocio

namespace {

// The walk shared by both routines: cursors and tables set up, every header of the range
// handed to `documento`, failures recorded, the tables closed, the result built.
template <typename Documento>
vacio recorrer_ventas(app& a, RunContext& run, const xbase::Date& tddesde,
                      const xbase::Date& tdhasta, std::string tipo, std::string_view orden,
                      std::string_view procedimiento, Documento documento) {
  negocio::venta_en_curso v;
  v.tipo = std::move(tipo);
  // Setup failures are stored without stopping. exigir_recorrido then throws for what is missing,
  // and that second error replaces the stored one and goes to the journal, so the caller still
  // gets a result object.
  try {
    negocio::crear_cursores_venta(run.session(), v);
  } catch (const std::exception& e) {
    negocio::fallar(a, e);
  }
  negocio::tablas_venta tablas;
  try {
    tablas.abrir(run, orden);
  } catch (const std::exception& e) {
    negocio::fallar(a, e);
  }
  tablas.enlazar(v);
  try {
    negocio::exigir_recorrido(v);
    v.columnas.emplace(v);
    negocio::recorrer_periodo(*v.cabeceras, orden, tddesde, tdhasta, [&] { documento(v); });
    // resultado reads the cursors themselves, so sums not yet written would be absent from its
    // XML.
    negocio::volcar_sumas(v);
  } catch (const std::exception& e) {
    // The cursors keep what the walk had reached.
    try {
      // A failure of this second attempt is swallowed so that the error of the walk is the one
      // reported.
      negocio::volcar_sumas(v);
    } catch (const std::exception&) {
    }
    // Only the sales total and the cost go back to zero; the number of sales and the payment form
    // figures keep what the walk had reached.
    v.venta = xbase::Decimal();
    v.costo = xbase::Decimal();
    negocio::fallar_y_registrar(a, e, procedimiento);
  }
  // These point into `tablas`, so they are cleared before the tables they refer to are destroyed.
  v.cabeceras = v.tipos = v.lineas = nullptr;
  tablas.cerrar();
  return negocio::resultado(v);
}

}  // namespace

vacio app::calcular_venta(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                          std::string_view tctipo) {
  using namespace negocio;
  const std::string tipo = tctipo.empty() ? std::string("01") : std::string(tctipo);
  return recorrer_ventas(
      *this, run_, tddesde, tdhasta, tipo, "FECHA", "app.calcular_venta", [](venta_en_curso& v) {
        const documento_venta d = leer_documento_venta(*v.cabeceras, v.columnas->cabecera);
        const venta_en_curso::tipo_leido& leido = tipo_leido_de(v, d.talon);
        // Past this filter, a type that names no sale, credit or debit is applied as a collection.
        if (!leido.de_la_venta) return;
        const tipo_venta& t = leido.tipo;
        const bool cuenta = cuenta_para(v.tipo, facturado_completo(d, t), letra_a(d.dgi));
        aplicar_documento(v, *v.columnas, d, t, leido.de_venta, cuenta, false);
      });
}

vacio app::calcular_venta_facturado(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                    std::string_view tctipo) {
  using namespace negocio;
  const std::string tipo = tctipo.empty() ? std::string("01") : std::string(tctipo);
  return recorrer_ventas(
      *this, run_, tddesde, tdhasta, tipo, "FECHAIVA", "app.calcular_venta_facturado",
      [](venta_en_curso& v) {
        const documento_venta d = leer_documento_venta(*v.cabeceras, v.columnas->cabecera);
        const tipo_venta& t = tipo_de(v, d.talon);
        const std::string& funcion = t.funcion_mayusculas;
        // A document belongs to the book when its `dgi` is not blank and it was printed or its
        // type is manual. Credits also need ivaresta and debits ivasuma, so a credit without
        // ivaresta is left out unless its function also names a sale or a collection.
        const bool libro = !text::trim(d.dgi).empty() && (d.print || t.manual);
        const bool de_libro =
            libro && (contiene(funcion, "VENTA") || (contiene(funcion, "CREDITO") && t.ivaresta) ||
                      (contiene(funcion, "DEBITO") && t.ivasuma));
        if (!de_libro && !contiene(funcion, "COBRANZA")) return;
        // Applies to collections too: without a fiscal number they do not reach the daily series.
        if (numero_fiscal(d.dgi) == 0) return;
        // Under the other kinds, including the default "01", no sale counts here and only
        // collections are applied.
        const bool facturable = v.tipo == "02" || v.tipo == "04" || v.tipo == "05";
        const bool cuenta =
            facturable && cuenta_para(v.tipo, facturado_corto(d, t), letra_a(d.dgi));
        aplicar_documento(v, *v.columnas, d, t, funcion_de_venta(t.funcion), cuenta, true);
      });
}

// Applies the single document on the current header row, so the caller positions HEADVENTAS and
// keeps the running state. The column handles are looked up on each call because `columnas` is set
// only for a whole walk, and the sums are written at once so the cursors are up to date on return.
// Exceptions go to the caller.
void app::calcular_venta_analizar_registro(negocio::venta_en_curso& toventa) {
  using namespace negocio;
  exigir_recorrido(toventa);
  const columnas_venta k(toventa);
  const documento_venta d = leer_documento_venta(*toventa.cabeceras, k.cabecera);
  const tipo_venta& t = tipo_de(toventa, d.talon);
  const bool cuenta = cuenta_para(toventa.tipo, facturado_corto(d, t), letra_a(d.dgi));
  aplicar_documento(toventa, k, d, t, funcion_de_venta(t.funcion), cuenta, true);
  volcar_sumas(toventa);
}

}  // namespace velmora
