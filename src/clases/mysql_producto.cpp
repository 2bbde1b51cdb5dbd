#include "clases/mysql_producto.h"

#include "clases/text.h"
#include "host/error.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {
namespace {

std::string parametro(const RunContext& run, std::string_view nombre) {
  if (!run.oconfig) throw host::Error("Variable 'OCONFIG' is not found.", 12);
  const xbase::Value* valor = run.oconfig->propiedad(nombre);
  if (!valor)
    throw host::Error("Property " + host::winpath::upper(nombre) + " is not found.", 1734);
  return valor->kind() == xbase::ValueKind::text ? text::trim(valor->text()) : std::string();
}

}  // namespace

void usar_parametros_del_producto(RunContext& run, mysql& conexion) {
  conexion.servidor = parametro(run, "mysql_servidor");
  conexion.basedatos = parametro(run, "mysql_basedatos");
  conexion.usuario = parametro(run, "mysql_usuario");
  conexion.clave = host::Secret(parametro(run, "mysql_clave"));
  conexion.driver = parametro(run, "mysql_driver");
}

}  // namespace velmora
