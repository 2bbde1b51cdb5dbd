#pragma once
// The product's class libraries that the business routines create for one call: the expenses
// queries of `gasto` and the MySQL-table classes of `mysql_tablas`. A class that cannot do its
// work raises host::Error to its caller.
#include <string>
#include <string_view>

#include "xbase/date.h"
#include "xbase/decimal.h"
#include "xbase/value.h"

namespace velmora {

struct RunContext;

namespace negocio {
// A setting of the product; host::Error when the settings are not loaded or lack it.
xbase::Value ajuste(const RunContext& run, std::string_view nombre);
std::string ajuste_texto(const RunContext& run, std::string_view nombre);  // trimmed
}  // namespace negocio

// Class `consultas` of `gasto`: the period's expenses are its treasury cash-outs (movements of
// a type whose function holds "EGRESO", not cancelled), each under its expense type. An
// expense type named in the excluded text is left out.
class consultas {
 public:
  explicit consultas(RunContext& run) : run_(run) {}

  xbase::Decimal obtener_total_gastos(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                      std::string_view tcexcluidos);
  // XML of the entries (IDRUBRO, RUBNOM, TOTAL), or "" when there are none. The figures pass
  // an empty `tcfiltro`; it is not used.
  std::string obtener_gastos(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                             std::string_view tcfiltro, std::string_view tcexcluidos);

 private:
  RunContext& run_;
};

// The MySQL-table classes of `mysql_tablas`: the rows of one table of the product's database
// (reached through the settings mysql_*) as a cursor in a given set of open tables.
class tabla_mysql {
 public:
  tabla_mysql(RunContext& run, int tnsesion, std::string tabla_base)
      : tabla(std::move(tabla_base)), run_(run), sesion_(tnsesion) {}

  std::string tabla;           // the database table
  std::string tabla_auxiliar;  // the result cursor
  std::string orden;           // the column the rows are ordered by

  // The condition that finds `tctexto` inside the column; "" (every row) for an empty text.
  std::string obtener_condicion_filtro(std::string_view tctexto, std::string_view tccolumna) const;
  // Fills the cursor `tabla_auxiliar` with the listed columns (every column when none); the
  // number of rows.
  long long devolver_registros(std::string_view tcfiltro, std::string_view tccolumnas = {});

 private:
  RunContext& run_;
  int sesion_;
};

class rubros : public tabla_mysql {
 public:
  rubros(RunContext& run, int tnsesion) : tabla_mysql(run, tnsesion, "rubros") {}
};
class articulos : public tabla_mysql {
 public:
  articulos(RunContext& run, int tnsesion) : tabla_mysql(run, tnsesion, "articulos") {}
};
class familias : public tabla_mysql {
 public:
  familias(RunContext& run, int tnsesion) : tabla_mysql(run, tnsesion, "familias") {}
};

}  // namespace velmora
