#include "clases/empresa.h"

#include <optional>
#include <utility>
#include <vector>

#include "clases/cryp.h"
#include "clases/tabla_cifrada.h"
#include "clases/text.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/host.h"
#include "run_context.h"

namespace velmora {
namespace {

// A field of the table and the property that holds its deciphered value.
struct Dato {
  const char* campo;
  std::string empresa::*propiedad;
};

constexpr Dato kEmpresa[] = {{"EMPRESA", &empresa::empresa_nombre},
                             {"RAZON", &empresa::empresa_razon},
                             {"CUIT", &empresa::empresa_cuit},
                             {"DIRECCION", &empresa::empresa_direccion},
                             {"LOCALIDAD", &empresa::empresa_localidad},
                             {"PROVINCIA", &empresa::empresa_provincia},
                             {"PAIS", &empresa::empresa_pais},
                             {"TIPORES", &empresa::empresa_tipores},
                             {"INGBRUTO", &empresa::empresa_ingbruto},
                             {"CODPOS", &empresa::empresa_codpos},
                             {"FINICIO", &empresa::empresa_finicio},
                             {"TELEFONO", &empresa::empresa_telefono},
                             {"LOGO", &empresa::empresa_logo}};

constexpr Dato kMysql[] = {
    {"MYSERVER", &empresa::mysql_servidor}, {"MYBASE", &empresa::mysql_basedatos},
    {"MYUSER", &empresa::mysql_usuario},    {"MYPASS", &empresa::mysql_clave},
    {"MYDRIVER", &empresa::mysql_driver},   {"MYRUTA", &empresa::mysql_ruta_mysqlexe}};

// The properties' values of a group, for one rewrite.
template <std::size_t N>
std::vector<std::pair<std::string_view, std::string>> valores(const empresa& e,
                                                              const Dato (&grupo)[N]) {
  std::vector<std::pair<std::string_view, std::string>> out;
  for (const Dato& d : grupo) out.emplace_back(d.campo, e.*d.propiedad);
  return out;
}

}  // namespace

bool empresa::abrir(std::optional<WorkArea>& tabla) {
  if (ubicacionarchivoconfig.empty() || !run_.host.files().file_exists(ubicacionarchivoconfig))
    return false;
  tabla.emplace(run_.session(), ubicacionarchivoconfig, herramientas(run_).generar_alias());
  return tabla_cifrada::tiene_registro(**tabla);
}

bool empresa::obtener_datos() {
  for (const Dato& d : kEmpresa) this->*d.propiedad = {};
  for (const Dato& d : kMysql) this->*d.propiedad = {};
  std::optional<WorkArea> tabla;
  if (!abrir(tabla)) return false;
  const cryp cifra(run_);
  for (const Dato& d : kEmpresa) this->*d.propiedad = tabla_cifrada::leer(**tabla, cifra, d.campo);
  for (const Dato& d : kMysql) this->*d.propiedad = tabla_cifrada::leer(**tabla, cifra, d.campo);
  return true;
}

bool empresa::escribir(const std::vector<std::pair<std::string_view, std::string>>& datos) {
  error_mensaje.clear();
  std::optional<WorkArea> tabla;
  if (!abrir(tabla)) return false;
  // A value that cannot be stored refuses the whole rewrite, and says why.
  const auto cambios = tabla_cifrada::cifrar(**tabla, cryp(run_), datos, error_mensaje);
  if (!cambios) return false;
  (*tabla)->replace(*cambios);
  return true;
}

bool empresa::actualizar_datos_empresa() {
  return escribir(valores(*this, kEmpresa));
}

bool empresa::actualizar_datos_mysql() {
  return escribir(valores(*this, kMysql));
}

bool empresa::cargar_variables_compatibilidad() {
  std::optional<WorkArea> tabla;
  if (!abrir(tabla)) return false;
  const cryp cifra(run_);
  const auto leer = [&](const char* campo) {
    return text::trim(tabla_cifrada::leer(**tabla, cifra, campo));
  };
  if (leer("DEFAULT").empty() || leer("PATH").empty()) return false;
  run_.pc_datos_puesto = leer("PUESTO");
  run_.pc_datos_pvfiscal = leer("PVFISCAL");
  run_.pc_datos_servidor = leer("SERVIDOR");
  run_.pc_datos_nropv = leer("NROPV");
  run_.pc_datos_sucursal = leer("SUCURSAL");
  return true;
}

}  // namespace velmora
