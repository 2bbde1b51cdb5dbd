#pragma once
// The running state of a sales walk: the report kind, the figures gathered so far, the walk's
// tables (their current rows are the document being applied) and the four work cursors.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "clases/app_negocio_reglas.h"
#include "clases/app_negocio_tablas.h"
#include "formularios.h"
#include "xbase/decimal.h"

namespace velmora::negocio {

// Payment forms in the order of the result: cash, card, cheque, current account, Mercado Pago,
// bank transfer.
struct forma_pago {
  std::string_view propiedad;  // stem of the result's four properties
  std::string_view columna;    // prefix of the AUXI_FPAGO columns
};
inline constexpr std::array<forma_pago, 6> formas_pago = {{{"fpago_efectivo", "ef"},
                                                           {"fpago_tarjeta", "ta"},
                                                           {"fpago_cheque", "ch"},
                                                           {"fpago_ctacte", "cta"},
                                                           {"fpago_mpago", "mp"},
                                                           {"fpago_transferencia", "tr"}}};
inline constexpr std::size_t forma_ctacte = 3;
// The form of each amount of `campos_contado`.
inline constexpr std::array<std::size_t, 5> forma_de_contado = {0, 1, 2, 4, 5};

struct cifras_forma {
  xbase::Decimal importe;
  xbase::Decimal porcentaje;
  xbase::Decimal promedio;
  int operaciones = 0;
};

struct venta_en_curso;

// The columns a walk reads document after document, looked up when it starts.
struct columnas_venta {
  explicit columnas_venta(const venta_en_curso& v);
  columnas_documento cabecera;
  columnas_clave_linea clave_linea;
  columna_fija importe, realcon, cantidad;           // BODYVENTAS
  columna_fija venta, cobranza;                      // AUXI_VENTA_DIARIA
  std::array<std::array<columna_fija, 3>, 6> fpago;  // AUXI_FPAGO by form and invoice kind
};

// AUXI_FPAGO with the sales layout: 18 amounts, one row of zeros.
cursor_resultado crear_auxi_fpago_ventas(xbase::Session& session);

struct venta_en_curso {
  std::string tipo;  // report kind as the caller holds it
  xbase::Decimal venta;
  int nro_ventas = 0;
  xbase::Decimal costo;
  std::array<cifras_forma, formas_pago.size()> formas;

  // The walk: headers (current row: the document), their types, their lines.
  tabla* cabeceras = nullptr;
  tabla* tipos = nullptr;
  tabla* lineas = nullptr;

  // A document type with what calcular_venta asks of its trimmed function in capitals.
  struct tipo_leido {
    tipo_venta tipo;
    bool de_la_venta = false;  // a part of "VENTA-DEBITO-CREDITO-COBRANZA"
    bool de_venta = false;     // names a sale, a credit or a debit
  };
  // The document types read so far, by TALON (each is read once per walk).
  std::unordered_map<std::string, tipo_leido> tipos_leidos;
  // The row of AUXI_VENTA_DIARIA that the last document went to: documents of one day come
  // one after the other.
  std::optional<std::pair<xbase::Date, std::uint32_t>> dia;

  std::optional<cursor_resultado> diaria;  // AUXI_VENTA_DIARIA
  std::optional<cursor_resultado> fpago;   // AUXI_FPAGO
  std::optional<cursor_resultado> mal;     // AUXIMAL
  std::optional<cursor_resultado> ta;      // AUXITA

  std::optional<columnas_venta> columnas;  // set for a whole walk
};

// Creates the four work cursors of the running state.
void crear_cursores_venta(xbase::Session& session, venta_en_curso& v);
// Writes into AUXI_VENTA_DIARIA and AUXI_FPAGO the sums the walk has gathered so far.
void volcar_sumas(venta_en_curso& v);

}  // namespace velmora::negocio
