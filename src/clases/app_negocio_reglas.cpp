#include "clases/app_negocio_reglas.h"

#include <algorithm>

#include "clases/text.h"

namespace velmora::negocio {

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

int signo_rankings(const tipo_venta& t) {
  return es_parte_de(text::trim(t.funcion), "CREDITO") ? -1 : 1;
}

std::int64_t numero_fiscal(std::string_view dgi) {
  const std::string limpio = text::trim(dgi);
  const std::string_view ultimos =
      std::string_view(limpio).substr(limpio.size() > 8 ? limpio.size() - 8 : 0);
  return text::val(ultimos);
}

bool facturado_corto(const documento_venta& d, const tipo_venta& t) {
  return !text::trim(d.dgi).empty() && (d.print || t.manual || !d.caenum_vacio);
}

bool facturado_completo(const documento_venta& d, const tipo_venta& t) {
  return facturado_corto(d, t) && (t.ivaresta || t.ivasuma) && numero_fiscal(d.dgi) > 0;
}

bool letra_a(std::string_view dgi) {
  return !dgi.empty() && (dgi[0] == 'A' || dgi[0] == 'a');
}

char clase_factura(const documento_venta& d, const tipo_venta& t) {
  if (!facturado_corto(d, t)) return 'o';
  return letra_a(d.dgi) ? 'a' : 'b';
}

bool es_venta_o_devolucion_ticket(const tipo_venta& t) {
  if (contiene_funcion(t, "VENTA")) return true;
  return contiene_funcion(t, "CREDITO") && contiene(mayusculas(t.funcst), "ENTRADA") &&
         (t.tique || t.tiquef);
}

xbase::Decimal costo_linea(const xbase::Decimal& realcon, const xbase::Decimal& cantidad,
                           const xbase::Decimal& importe) {
  const xbase::Decimal registrado = realcon * cantidad;
  if (realcon > xbase::Decimal(0) && registrado <= importe) return registrado;
  return *xbase::Decimal::divide(importe, xbase::Decimal(3), 6);
}

bool cuadra(const documento_venta& d, const xbase::Decimal& suma_lineas) {
  if (d.descuento) return d.total == suma_lineas - d.dr_importe;
  if (d.recargo) return d.total == suma_lineas + d.dr_importe;
  return d.total == suma_lineas;
}

namespace {

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Whether the current line belongs to the document `clave` (its TALON + CODIGO texts). Text
// columns without nulls whose bytes need no conversion are compared as they lie in the row.
bool de_documento(const tabla& lineas, const columnas_clave_linea& k, const std::string& clave,
                  bool en_bruto, bool clave_ascii) {
  if (en_bruto) {
    const std::string_view talon = lineas.crudo(k.talon);
    const std::string_view codigo = lineas.crudo(k.codigo);
    const bool iguales = talon.size() + codigo.size() == clave.size() && clave.starts_with(talon) &&
                         clave.ends_with(codigo);
    // The same bytes as a key in ASCII are the same text; other bytes in ASCII another text.
    if (iguales ? clave_ascii : ascii(talon) && ascii(codigo)) return iguales;
  }
  return lineas.texto(k.talon) + lineas.texto(k.codigo) == clave;
}

bool texto_sin_nulos(const xbase::Field& f) {
  return f.type == xbase::FieldType::character && f.null_bit < 0;
}

}  // namespace

columnas_clave_linea::columnas_clave_linea(const tabla& lineas)
    : talon(lineas.fijar("TALON")), codigo(lineas.fijar("CODIGO")) {}

void recorrer_lineas(tabla& lineas, const std::string& talon, const std::string& codigo,
                     const std::function<void()>& visitar) {
  recorrer_lineas(lineas, columnas_clave_linea(lineas), talon, codigo, visitar);
}

void recorrer_lineas(tabla& lineas, const columnas_clave_linea& k, const std::string& talon,
                     const std::string& codigo, const std::function<void()>& visitar) {
  const std::string clave = talon + codigo;
  if (!lineas.buscar(xbase::Value(clave))) return;
  const xbase::Structure& columnas = lineas->structure();
  const bool en_bruto = texto_sin_nulos(columnas[lineas.columna(k.talon)]) &&
                        texto_sin_nulos(columnas[lineas.columna(k.codigo)]);
  const bool clave_ascii = ascii(clave);
  for (; !lineas->eof(); lineas->skip()) {
    if (!de_documento(lineas, k, clave, en_bruto, clave_ascii)) break;
    visitar();
  }
}

}  // namespace velmora::negocio
