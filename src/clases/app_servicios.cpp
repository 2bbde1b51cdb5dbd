// The product services of the application object: record stamps, the category and family
// lookups, the document-number recalculation, the connection test and the user manual.
#include <memory>

#include "clases/app.h"
#include "clases/app_negocio_clases.h"
#include "clases/comprob.h"
#include "clases/mysql.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/clock.h"
#include "host/error.h"
#include "host/host.h"
#include "host/process.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/cdx/table_index.h"
#include "xbase/date.h"

namespace velmora {
namespace {

// What ShellExecute answers: above 32 when the document was handed to its program; 2 when
// there is nothing to open, 31 when no program opens web addresses.
constexpr int kShellAbierto = 42;
constexpr int kShellArchivoNoEncontrado = 2;
constexpr int kShellSinAsociacion = 31;

xbase::DateTime ahora(const host::Host& h) {
  const host::DateTime t = h.clock().now();
  return xbase::DateTime::from_parts(xbase::Date{t.year, t.month, t.day}, t.hour, t.minute,
                                     t.second);
}

// The table selected in the set, or null when its work area is empty.
xbase::Table* tabla_seleccionada(xbase::Session& session) {
  const std::string alias = session.alias_of(session.selected_area());
  return alias.empty() ? nullptr : session.find(alias);
}

// Writes the moment into one stamp column of the selected table's current row.
xbase::DateTime sellar(RunContext& run, std::optional<int> tnsesion, std::string_view columna) {
  const xbase::DateTime momento = ahora(run.host);
  if (tnsesion.value_or(0) != 0 && !run.sessions.set_current(*tnsesion))
    throw host::Error("Data session number is invalid.", 1540);
  xbase::Table* tabla = tabla_seleccionada(run.session());
  // At the end of the table there is no current row to stamp.
  if (tabla && !tabla->eof()) tabla->replace(columna, xbase::Value(momento));
  return momento;
}

// Fills the lookup cursor from the product's table object and indexes it for the screens.
template <class TablaProducto>
void obtener_tabla_busqueda(RunContext& run, std::optional<int> tnsesion,
                            const std::string& cursor) {
  const int sesion = tnsesion.value_or(0) > 0 ? *tnsesion : 1;
  TablaProducto tabla(run, sesion);
  tabla.tabla_auxiliar = cursor;
  tabla.orden = "nombre";
  tabla.devolver_registros(tabla.obtener_condicion_filtro("", "codigo"));

  if (!run.sessions.set_current(sesion)) throw host::Error("Data session number is invalid.", 1540);
  xbase::Session& session = run.session();
  session.select(cursor);
  xbase::Table& resultado = session.table(cursor);
  const std::shared_ptr<xbase::TableIndex> indice = xbase::TableIndex::attach(resultado);
  for (const char* etiqueta : {"CODIGO", "NOMBRE"}) {
    xbase::TagSpec spec;
    spec.name = etiqueta;
    spec.key = etiqueta;
    indice->create_tag(resultado, spec);
  }
  indice->set_order(resultado, "NOMBRE");
}

// ShellExecute's "open" of a web address: handed to the desktop's opener, not waited for.
int abrir_direccion(const host::Host& h, const std::string& direccion) {
  if (direccion.empty()) return kShellArchivoNoEncontrado;
  const std::string programa = host::find_program("xdg-open");
  if (programa.empty()) return kShellSinAsociacion;
  return h.processes().start({programa, direccion}) ? kShellAbierto : kShellArchivoNoEncontrado;
}

}  // namespace

xbase::DateTime app::save_created(std::optional<int> tnsesion) {
  const xbase::DateTime momento = sellar(run_, tnsesion, "fcreated");
  save_updated(tnsesion);
  return momento;
}

xbase::DateTime app::save_updated(std::optional<int> tnsesion) {
  return sellar(run_, tnsesion, "fupdated");
}

xbase::DateTime app::save_deleted(std::optional<int> tnsesion) {
  const xbase::DateTime momento = sellar(run_, tnsesion, "fdeleted");
  save_updated(tnsesion);
  return momento;
}

xbase::DateTime app::save_sync(std::optional<int> tnsesion) {
  return sellar(run_, tnsesion, "fsync");
}

void app::obtener_familias(std::optional<int> tnsesion) {
  obtener_tabla_busqueda<familias>(run_, tnsesion, "familias");
}

void app::obtener_rubros(std::optional<int> tnsesion) {
  obtener_tabla_busqueda<rubros>(run_, tnsesion, "rubros");
}

void app::recalcular_codigo_comprobantes() {
  // The product sets `modulo_venta` of its `tool`; without it the call fails as the
  // platform does for a missing property.
  if (!run_.tool || !run_.tool->modulo_venta)
    throw host::Error("Property MODULO_VENTA is not found.", 1734);
  comprob(run_, *run_.tool->modulo_venta).recalcular_siguiente_codigo();
}

bool app::probar_conexion_mysql() {
  mysql conexion(run_);
  conexion.servidor = negocio::ajuste_texto(run_, "mysql_servidor");
  conexion.basedatos = negocio::ajuste_texto(run_, "mysql_basedatos");
  conexion.usuario = negocio::ajuste_texto(run_, "mysql_usuario");
  conexion.clave = host::Secret(negocio::ajuste_texto(run_, "mysql_clave"));
  conexion.driver = negocio::ajuste_texto(run_, "mysql_driver");
  const bool conectado = conexion.conectar();
  conexion.desconectar();
  return conectado;
}

void app::abrir_manual_usuario() {
  const std::string direccion = text::trim(run_.settings.text("user_manual.address").value_or(""));
  const int resultado = abrir_direccion(run_.host, direccion);
  if (resultado <= 32) run_.dialogs.message_box("ERROR Nº " + std::to_string(resultado));
}

}  // namespace velmora
