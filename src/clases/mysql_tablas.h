#pragma once
// The product's classes for tables of its MySQL database (class library `mysql_tablas`): each
// reads rows of its table into a cursor of a set of open tables, connecting with the product's
// settings for the one call.
#include <string>
#include <string_view>

namespace velmora {

struct RunContext;

namespace mysql_tablas {

class tabla_mysql {
 public:
  // `tnsesion`: the set of open tables that receives the cursor.
  tabla_mysql(RunContext& run, int tnsesion, std::string tctabla);

  std::string tabla;           // the database table
  std::string tabla_auxiliar;  // the result cursor
  std::string orden;           // the column the rows are ordered by; empty: the server's order

  // The condition that finds the rows whose column contains `tcbuscar`; empty for an empty
  // search text (every row). host::Error for a column name that is not one.
  std::string obtener_condicion_filtro(std::string_view tcbuscar, std::string_view tccampo) const;
  // Fills `tabla_auxiliar` in the set with the listed columns ("codigo,nombre"; every column
  // when empty) of the rows that pass the filter, and makes that set current. The number of
  // rows; host::Error when the connection or the query fails.
  long long devolver_registros(std::string_view tcfiltro, std::string_view tccampos = {});

 private:
  RunContext& run_;
  int sesion_;
};

class rubros : public tabla_mysql {
 public:
  rubros(RunContext& run, int tnsesion) : tabla_mysql(run, tnsesion, "rubros") {}
};

class familias : public tabla_mysql {
 public:
  familias(RunContext& run, int tnsesion) : tabla_mysql(run, tnsesion, "familias") {}
};

class articulos : public tabla_mysql {
 public:
  articulos(RunContext& run, int tnsesion) : tabla_mysql(run, tnsesion, "articulos") {}
};

}  // namespace mysql_tablas
}  // namespace velmora
