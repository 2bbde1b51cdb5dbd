#pragma once
// The older and wider form of the machine configuration, `empresa`: beside the machine's own
// fields its one-record table carries the company's data, the MySQL connection and the fields
// of an earlier layout, every value enciphered as `config` enciphers them. Nothing in this
// program creates it; the product may.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clases/work_area.h"

namespace velmora {

struct RunContext;

class empresa {
 public:
  explicit empresa(RunContext& run) : run_(run) {}

  std::string ubicacionarchivoconfig;  // full Windows path of the table, set by the caller

  // The company's data (EMPRESA to LOGO).
  std::string empresa_nombre;
  std::string empresa_razon;
  std::string empresa_cuit;
  std::string empresa_direccion;
  std::string empresa_localidad;
  std::string empresa_provincia;
  std::string empresa_pais;
  std::string empresa_tipores;
  std::string empresa_ingbruto;
  std::string empresa_codpos;
  std::string empresa_finicio;
  std::string empresa_telefono;
  std::string empresa_logo;
  // The MySQL connection (MYSERVER to MYRUTA).
  std::string mysql_servidor;
  std::string mysql_basedatos;
  std::string mysql_usuario;
  std::string mysql_clave;
  std::string mysql_driver;
  std::string mysql_ruta_mysqlexe;

  // Why the last rewrite was refused; empty when nothing was told.
  std::string error_mensaje;

  // Reads the company data and the MySQL connection into the properties (empty texts first);
  // false without the table or its record.
  bool obtener_datos();
  // Writes the company data, or the MySQL connection, back from the properties. False, and
  // nothing written, without the table or its record or when a value cannot be stored.
  bool actualizar_datos_empresa();
  bool actualizar_datos_mysql();
  // Fills the earlier layout's globals (workstation, fiscal point of sale, role, point-of-sale
  // number, branch) when the record's DEFAULT and PATH are set; false when they were not.
  bool cargar_variables_compatibilidad();

 private:
  // Opens the table; false when it or its record is missing.
  bool abrir(std::optional<WorkArea>& tabla);
  bool escribir(const std::vector<std::pair<std::string_view, std::string>>& datos);

  RunContext& run_;
};

}  // namespace velmora
