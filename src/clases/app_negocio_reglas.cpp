/*
 * Copies rows of the sales tables into plain structs and decides from them whether a document
 * counts as invoiced, which sign and letter it has and whether its lines add up. The tests work on
 * the copies alone, so they do not depend on where the tables stand. The walk over a document's
 * lines differs: it moves the lines table itself, and the visiting code reads the current row.
 * Both recorrer_lineas forms run on lineas_de_documento, so a single comparison decides where a
 * document ends.
 */
#include "clases/app_negocio_reglas.h"

#include <algorithm>

#include "clases/text.h"

namespace velmora::negocio {

// A code that is not found gives the default struct, with existe false and empty texts. Such a
// type is neither a sale nor a credit note for the rules below, and `signo` gives 1 for it.
tipo_venta leer_tipo_venta(tabla& tipos, const std::string& talon) {
  tipo_venta t;
  if (!tipos.buscar(xbase::Value(talon))) return t;
  t.existe = true;
  t.funcion = tipos.texto("FUNCION");
  t.funcion_mayusculas = mayusculas(t.funcion);
  t.funcst = tipos.texto("FUNCST");
  t.nombre = tipos.texto("NOMBRE");
  t.manual = tipos.logico("MANUAL");
  t.ivasuma = tipos.logico("IVASUMA");
  t.ivaresta = tipos.logico("IVARESTA");
  t.tique = tipos.logico("TIQUE");
  t.tiquef = tipos.logico("TIQUEF");
  return t;
}

columnas_documento::columnas_documento(const tabla& c)
    : fecha(c.fijar("FECHA")),
      talon(c.fijar("TALON")),
      codigo(c.fijar("CODIGO")),
      anulado(c.fijar("ANULADO")),
      dgi(c.fijar("DGI")),
      print(c.fijar("PRINT")),
      caenum(c.fijar("CAENUM")),
      total(c.fijar("TOTAL")),
      descuento(c.fijar("DESCUENTO")),
      recargo(c.fijar("RECARGO")),
      dr_importe(c.fijar("DR_IMPORTE")),
      condventa(c.fijar("CONDVENTA")) {
  for (std::size_t i = 0; i < campos_contado.size(); ++i) contado[i] = c.fijar(campos_contado[i]);
}

// Looks up all the columns again on each call; a long walk should build columnas_documento once
// and use the other form.
documento_venta leer_documento_venta(const tabla& c) {
  return leer_documento_venta(c, columnas_documento(c));
}

documento_venta leer_documento_venta(const tabla& c, const columnas_documento& k) {
  documento_venta d;
  d.fecha = c.fecha(k.fecha);
  d.talon = c.texto(k.talon);
  d.codigo = c.texto(k.codigo);
  d.anulado = c.logico(k.anulado);
  d.dgi = c.texto(k.dgi);
  d.print = c.logico(k.print);
  d.caenum_vacio = c.vacio(k.caenum);
  d.total = c.numero(k.total);
  d.descuento = c.logico(k.descuento);
  d.recargo = c.logico(k.recargo);
  d.dr_importe = c.numero(k.dr_importe);
  d.condventa = c.texto(k.condventa);
  // The parts of the payment matter for cash sales only; the others keep zeros.
  if (es_contado(d))
    for (std::size_t i = 0; i < campos_contado.size(); ++i) d.contado[i] = c.numero(k.contado[i]);
  return d;
}

bool es_contado(const documento_venta& d) {
  return text::trim(d.condventa) == "1";
}

bool contiene_funcion(const tipo_venta& t, std::string_view parte) {
  return contiene(t.funcion_mayusculas, parte);
}

int signo(const tipo_venta& t) {
  return contiene_funcion(t, "CREDITO") ? -1 : 1;
}

// The containment is the reverse of the one in `signo`: CRED gives -1 only here, and NOTA CREDITO
// gives -1 only there.
int signo_rankings(const tipo_venta& t) {
  return es_parte_de(text::trim(t.funcion), "CREDITO") ? -1 : 1;
}

// "A0001-00001234" gives 1234. The size test keeps the subtraction from wrapping around on texts
// shorter than eight characters, which are read whole.
std::int64_t numero_fiscal(std::string_view dgi) {
  const std::string limpio = text::trim(dgi);
  const std::string_view ultimos =
      std::string_view(limpio).substr(limpio.size() > 8 ? limpio.size() - 8 : 0);
  return text::val(ultimos);
}

bool facturado_corto(const documento_venta& d, const tipo_venta& t) {
  return !text::trim(d.dgi).empty() && (d.print || t.manual || !d.caenum_vacio);
}

// Adds two demands to the short test: one of the two IVA flags on the type, and a fiscal number
// above zero.
bool facturado_completo(const documento_venta& d, const tipo_venta& t) {
  return facturado_corto(d, t) && (t.ivaresta || t.ivasuma) && numero_fiscal(d.dgi) > 0;
}

bool letra_a(std::string_view dgi) {
  return !dgi.empty() && (dgi[0] == 'A' || dgi[0] == 'a');
}

// The invoiced test comes first, so a document that fails it is 'o' even when its DGI starts with
// A. Any letter other than A gives 'b'.
char clase_factura(const documento_venta& d, const tipo_venta& t) {
  if (!facturado_corto(d, t)) return 'o';
  return letra_a(d.dgi) ? 'a' : 'b';
}

// A function containing VENTA passes at once; a credit note also needs ENTRADA in FUNCST and one
// of the two ticket flags.
bool es_venta_o_devolucion_ticket(const tipo_venta& t) {
  if (contiene_funcion(t, "VENTA")) return true;
  return contiene_funcion(t, "CREDITO") && contiene(mayusculas(t.funcst), "ENTRADA") &&
         (t.tique || t.tiquef);
}

xbase::Decimal costo_linea(const xbase::Decimal& realcon, const xbase::Decimal& cantidad,
                           const xbase::Decimal& importe) {
  // The recorded cost holds only if it is above zero and does not exceed the line's amount;
  // otherwise a third of the amount stands in. At 10 each, 2 units sold for 50 cost 20; at 30 each
  // the 60 exceeds 50, so the cost is about 16.67.
  const xbase::Decimal registrado = realcon * cantidad;
  if (positivo(realcon) && registrado <= importe) return registrado;
  return *xbase::Decimal::divide(importe, xbase::Decimal(3), 6);
}

// There is no tolerance, so one cent of difference fails. If both flags are set, the discount wins
// and the surcharge is not considered.
bool cuadra(const documento_venta& d, const xbase::Decimal& suma_lineas) {
  if (d.descuento) return d.total == suma_lineas - d.dr_importe;
  if (d.recargo) return d.total == suma_lineas + d.dr_importe;
  return d.total == suma_lineas;
}

namespace {

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

bool texto_sin_nulos(const xbase::Field& f) {
  return f.type == xbase::FieldType::character && f.null_bit < 0;
}

}  // namespace

columnas_clave_linea::columnas_clave_linea(const tabla& lineas)
    : talon(lineas.fijar("TALON")), codigo(lineas.fijar("CODIGO")) {}

void recorrer_lineas(tabla& lineas, const std::string& talon, const std::string& codigo,
                     const std::function<void()>& visitar) {
  // The temporary with the columns lives until this call returns, which is long enough for the
  // walk that refers to it.
  recorrer_lineas(lineas, columnas_clave_linea(lineas), talon, codigo, visitar);
}

void recorrer_lineas(tabla& lineas, const columnas_clave_linea& k, const std::string& talon,
                     const std::string& codigo, const std::function<void()>& visitar) {
  // `visitar` must leave the lines table on the same row, since the next step skips from wherever
  // the table stands.
  for (lineas_de_documento l(lineas, k, talon, codigo); l.hay(); l.siguiente()) visitar();
}

// Keeps references to the table and the columns, so both must outlive the walk. If the key is not
// found, hay_ stays false and the loop body never runs.
lineas_de_documento::lineas_de_documento(tabla& lineas, const columnas_clave_linea& columnas,
                                         const std::string& talon, const std::string& codigo)
    : lineas_(lineas), columnas_(columnas), clave_(talon + codigo) {
  if (!lineas_.buscar(xbase::Value(clave_))) return;
  const xbase::Structure& estructura = lineas_->structure();
  en_bruto_ = texto_sin_nulos(estructura[lineas_.columna(columnas_.talon)]) &&
              texto_sin_nulos(estructura[lineas_.columna(columnas_.codigo)]);
  clave_ascii_ = ascii(clave_);
  hay_ = !lineas_->eof() && de_documento();
}

void lineas_de_documento::siguiente() {
  lineas_->skip();
  hay_ = !lineas_->eof() && de_documento();
}

// Whether the current line belongs to the document (its TALON + CODIGO texts are the key).
// Text columns without nulls whose bytes need no conversion are compared as they lie in the row.
bool lineas_de_documento::de_documento() const {
  if (en_bruto_) {
    const std::string_view talon = lineas_.crudo(columnas_.talon);
    const std::string_view codigo = lineas_.crudo(columnas_.codigo);
    // Compares the joined texts without building a new string. The size test is essential: against
    // the key "010005", the parts "0100" and "0005" match at both ends but overlap, and their
    // eight characters rule them out.
    const bool iguales = talon.size() + codigo.size() == clave_.size() &&
                         clave_.starts_with(talon) && clave_.ends_with(codigo);
    // The same bytes as a key in ASCII are the same text; other bytes in ASCII another text.
    if (iguales ? clave_ascii_ : ascii(talon) && ascii(codigo)) return iguales;
  }
  // Reached when the columns cannot be compared raw or when bytes outside ASCII leave the raw
  // comparison undecided.
  return lineas_.texto(columnas_.talon) + lineas_.texto(columnas_.codigo) == clave_;
}

}  // namespace velmora::negocio
