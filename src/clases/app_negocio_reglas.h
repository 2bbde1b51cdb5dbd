#pragma once
// The rules that every business figure over the sales tables shares: the document type of a
// header, the invoiced tests, the invoice letter, document signs, the cost of a line, the
// line-total check and the payment forms.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "clases/app_negocio_tablas.h"
#include "xbase/date.h"
#include "xbase/decimal.h"

namespace velmora::negocio {

// A sales document type; a header whose type is missing gets an empty one.
struct tipo_venta {
  bool existe = false;
  std::string funcion;             // as stored
  std::string funcion_mayusculas;  // the same in capitals, as the rules compare it
  std::string funcst;
  std::string nombre;
  bool manual = false;
  bool ivasuma = false;
  bool ivaresta = false;
  bool tique = false;
  bool tiquef = false;
};

// Finds the header's type through `talon` in the types table (ordered by CODIGO).
tipo_venta leer_tipo_venta(tabla& tipos, const std::string& talon);

// The header fields of a cash sale's amounts: cash, card, cheque, Mercado Pago, bank transfer.
inline constexpr std::array<std::string_view, 5> campos_contado = {"IEFECTIVO", "ITARJETA",
                                                                   "ICHEQUE", "IMERCADO", "IBANCO"};

// A sales document header as the rules read it.
struct documento_venta {
  xbase::Date fecha;
  std::string talon;
  std::string codigo;
  bool anulado = false;
  std::string dgi;
  bool print = false;
  bool caenum_vacio = true;
  xbase::Decimal total;
  bool descuento = false;
  bool recargo = false;
  xbase::Decimal dr_importe;
  std::string condventa;
  std::array<xbase::Decimal, 5> contado;  // campos_contado; read for cash sales only
};

// The header columns that leer_documento_venta reads, looked up once for a walk.
struct columnas_documento {
  explicit columnas_documento(const tabla& cabecera);
  columna_fija fecha, talon, codigo, anulado, dgi, print, caenum, total, descuento, recargo,
      dr_importe, condventa;
  std::array<columna_fija, 5> contado;  // campos_contado
};

// The customer's name (RAZON) is read where it is wanted, from the header row.
documento_venta leer_documento_venta(const tabla& cabecera);
documento_venta leer_documento_venta(const tabla& cabecera, const columnas_documento& columnas);

bool es_contado(const documento_venta& d);  // CONDVENTA "1"
// The sign of rule 7 for a document that is not cancelled: -1 for a credit note.
int signo(const tipo_venta& t);
// The rankings' variant: -1 when the trimmed function is a non-empty part of "CREDITO".
int signo_rankings(const tipo_venta& t);
// The fiscal number: the last eight characters of the trimmed DGI, read as a number.
std::int64_t numero_fiscal(std::string_view dgi);
bool facturado_corto(const documento_venta& d, const tipo_venta& t);
bool facturado_completo(const documento_venta& d, const tipo_venta& t);
bool letra_a(std::string_view dgi);
// The suffix of the breakdown by invoice kind: 'a', 'b' or 'o' (short test, then letter).
char clase_factura(const documento_venta& d, const tipo_venta& t);
// A sale, or a credit note that returns a ticket (the set of the signed sales total).
bool es_venta_o_devolucion_ticket(const tipo_venta& t);
bool contiene_funcion(const tipo_venta& t, std::string_view parte);  // FUNCION in capitals

// Above zero, told by the sign alone.
inline bool positivo(const xbase::Decimal& d) {
  return !d.negative() && !d.is_zero();
}

xbase::Decimal costo_linea(const xbase::Decimal& realcon, const xbase::Decimal& cantidad,
                           const xbase::Decimal& importe);
// The lines add up to the total after the document's discount or surcharge (exactly).
bool cuadra(const documento_venta& d, const xbase::Decimal& suma_lineas);

// Visits the lines of a document: the lines' table (ordered by CODIGO on TALON + CODIGO) from
// the header's key while a line's TALON + CODIGO equals it.
void recorrer_lineas(tabla& lineas, const std::string& talon, const std::string& codigo,
                     const std::function<void()>& visitar);
// The same with the lines' TALON and CODIGO columns looked up once for a walk.
struct columnas_clave_linea {
  explicit columnas_clave_linea(const tabla& lineas);
  columna_fija talon, codigo;
};
void recorrer_lineas(tabla& lineas, const columnas_clave_linea& columnas, const std::string& talon,
                     const std::string& codigo, const std::function<void()>& visitar);

// The same walk as a loop of the caller's own, for a loop body that runs line after line:
//   for (lineas_de_documento l(lineas, columnas, talon, codigo); l.hay(); l.siguiente()) ...
class lineas_de_documento {
 public:
  lineas_de_documento(tabla& lineas, const columnas_clave_linea& columnas, const std::string& talon,
                      const std::string& codigo);
  bool hay() const { return hay_; }
  void siguiente();

 private:
  bool de_documento() const;

  tabla& lineas_;
  const columnas_clave_linea& columnas_;
  std::string clave_;
  bool en_bruto_ = false;
  bool clave_ascii_ = false;
  bool hay_ = false;
};

}  // namespace velmora::negocio
