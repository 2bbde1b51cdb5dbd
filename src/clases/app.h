#pragma once
// The application object `oapp`: the run's folders, identity and error state, the loading of
// the product's settings into `oconfig`, dated work folders, and the Windows commands,
// firewall and sharing operations (app_comandos.cpp).
#include <optional>
#include <string>
#include <string_view>

#include "clases/errores.h"
#include "formularios.h"
#include "xbase/date.h"
#include "xbase/decimal.h"

namespace velmora {

struct RunContext;
class config;
namespace negocio {
struct venta_en_curso;
}

class app {
 public:
  // Init: the creation values; the given set of open tables (1 when none) becomes current.
  explicit app(RunContext& run, std::optional<int> tnsesion = std::nullopt);

  // --- State -------------------------------------------------------------------------------
  std::optional<error_capturado> error_objeto;  // false when unset
  bool error_hubo = false;
  std::optional<std::string> error_mensaje;  // false when unset
  int datasessionid = 1;
  errores* oerror = nullptr;  // supplied by the product; never set here
  int nrosesion = 1;
  std::string carpeta_exe;
  std::string carpeta_datos_sistema;
  std::string carpeta_backup;
  std::string carpeta_temporal;
  std::string pcuser;
  std::string pcname;
  std::string usuario;
  std::string usuario_nombre;
  std::string puesto;
  bool app_bloqueada = false;
  std::string fechahora_inicio_sesion;
  std::string recurso_compartido_datos_server;
  bool es_equipo_central = true;
  int resolucion_ancho_minimo = 1024;
  int resolucion_alto_minimo = 625;
  std::string aplicacion_exe_file_name;

  // --- Settings object and folders (app.cpp) -------------------------------------------------
  // Rebuilds `oconfig` from PARAMETROS; false when the load failed as a whole.
  bool cargar_parametros();
  // A new dated work folder under `carpeta_temporal`, with a trailing backslash; empty after
  // a message box on failure.
  std::string crear_carpeta_temporal();
  std::string obtener_carpeta_padre(std::string_view tcruta) const;
  // The program folder as the product's run mode gives it; throws host::Error when the
  // product's globals are missing.
  std::string obtener_carpeta_exe() const;
  bool obtener_carpeta_datos() const { return true; }
  std::string obtener_carpeta_backup() const { return carpeta_exe + "backup\\"; }
  std::string obtener_carpeta_temporal() const { return carpeta_exe + "tmp\\"; }
  // The picked folder without a trailing backslash; empty when cancelled.
  std::string seleccionar_carpeta();
  // Throws host::Error for a set of open tables that does not exist.
  void seteo(std::optional<int> tnsesion = std::nullopt);

  // --- Product services (app_servicios.cpp) -------------------------------------------------
  // Record stamps: the moment, written into fcreated, fupdated, fdeleted or fsync of the
  // current row of the table selected in the set (the current set when none is given; a given
  // set stays current). With no table selected nothing is written; save_created and
  // save_deleted then stamp fupdated as save_updated does.
  xbase::DateTime save_created(std::optional<int> tnsesion = std::nullopt);
  xbase::DateTime save_updated(std::optional<int> tnsesion = std::nullopt);
  xbase::DateTime save_deleted(std::optional<int> tnsesion = std::nullopt);
  xbase::DateTime save_sync(std::optional<int> tnsesion = std::nullopt);
  // Leave the cursor "familias" or "rubros" of the product's database open in the set (1 when
  // none), tagged CODIGO and NOMBRE and in NOMBRE order. Errors of the query or of the
  // settings (host::Error) reach the caller.
  void obtener_familias(std::optional<int> tnsesion = std::nullopt);
  void obtener_rubros(std::optional<int> tnsesion = std::nullopt);
  // Throws host::Error: the sales module's number is a property of the product's own `tool`.
  void recalcular_codigo_comprobantes();
  // Whether a connection with the product's mysql_* settings opened; host::Error when the
  // settings are missing.
  bool probar_conexion_mysql();
  // Opens the user manual's address; a shell error number is shown in a message box.
  void abrir_manual_usuario();

  // --- Windows commands, firewall and file sharing (app_comandos.cpp) -----------------------
  // Writes the command as the whole batch file, runs it hidden, waits and deletes it; the
  // exit status, -1 for an empty command.
  int ejecutar_comando_windows(const std::string& tccomando, const std::string& tccarpeta,
                               const std::string& tcarchivo);
  bool check_app_components(std::string& tcerror);
  bool es_usuario_admin();
  bool verificar_resolucion_pantalla();
  bool sincronizar_fechahora_central(const std::string& tcequipo);
  // Above 32 when the command processor was started.
  int shellexecuteex(const std::string& tcparametros);
  bool habilitar_puerto_mysql();
  bool habilitar_app_en_firewall(const std::string& tccarpeta, const std::string& tcarchivo);
  bool configurar_uso_compartido(const std::string& tcestado);

  // --- Maintenance lock (app_bloqueo.cpp) ----------------------------------------------------
  // True when this call took the lock: the lock table is there, no lock is in force and every
  // table of the data folder can be opened exclusively.
  bool app_bloquear(std::string_view tcmotivo = {});
  // True when the lock rows were released; an interactive call asks first and then starts the
  // product's start program (the setting "product.start_program").
  bool app_desbloquear(bool tlinteractivo);
  bool app_esta_bloqueada();

  // --- Start and close log (app_registro.cpp) -----------------------------------------------
  // These raise what the table engine raises (the log missing or held exclusively elsewhere).
  void registrar_ingreso();
  void registrar_cierre();
  // Records an unexpected close for every machine whose latest row is a start and warns once.
  bool hay_cierre_inesperado();
  // Throws host::Error while `oconfigapp` is not supplied.
  void registrar_cierre_inesperado(const std::string& tcpcname);
  config* oconfigapp = nullptr;  // the product's machine configuration; supplied by the product

  // --- Business figures (app_negocio*.cpp) ---------------------------------------------------
  // They work in the current set of open tables and leave their result cursors open there.
  // Failures go to the error state (and, for most, the error journal); the figures gathered so
  // far are still returned.

  // Error helpers and period totals (app_negocio_totales.cpp).
  void reiniciar_error();
  // Hands the caught error to the error journal `oerror` (nothing when there is none).
  void registrar_error(const error_capturado& tobject, const std::string& tcprogram,
                       const std::string& tcmethod);
  // Throw host::Error when a table is missing.
  xbase::Decimal calcular_salario(std::string_view tcanio, std::string_view tcmes);
  xbase::Decimal obtener_total_cobros(const xbase::Date& tddesde, const xbase::Date& tdhasta);
  xbase::Decimal calcular_venta_total(const xbase::Date& tddesde, const xbase::Date& tdhasta);

  // Sales figures (app_negocio_ventas.cpp): work cursors AUXI_VENTA_DIARIA, AUXI_FPAGO,
  // AUXIMAL and AUXITA.
  vacio calcular_venta(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                       std::string_view tctipo);
  vacio calcular_venta_facturado(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                 std::string_view tctipo);
  // Applies the walk's current header to its running figures.
  void calcular_venta_analizar_registro(negocio::venta_en_curso& toventa);

  // Rankings (app_negocio_top5.cpp): each returns the name of its open ranking cursor.
  std::string obtener_top5_productos(const xbase::Date& tddesde, const xbase::Date& tdhasta);
  std::string obtener_top5_rubros(const xbase::Date& tddesde, const xbase::Date& tdhasta);
  std::string obtener_top5_clientes(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                    std::optional<xbase::Decimal> tntotal_venta_periodo = {});
  std::string obtener_top5_vendedores(const xbase::Date& tddesde, const xbase::Date& tdhasta);
  std::string obtener_top5_listas(const xbase::Date& tddesde, const xbase::Date& tdhasta);
  std::string obtener_top5_gastos(const xbase::Date& tddesde, const xbase::Date& tdhasta);

  // Period summary (app_negocio_resumen.cpp); throws what the figures without a handler raise.
  vacio calcular_informe_venta_costo(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                     std::string_view tctipo);

  // Purchases (app_negocio_compras.cpp).
  vacio obtener_informe_clasificacion_compra(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                             bool tlfecha_contable);
  std::string obtener_compras_por_centro_costo(const xbase::Date& tddesde,
                                               const xbase::Date& tdhasta, bool tlfecha_contable);
  // The work-area name of the table opened again (ordered by the tag when given), or "".
  std::string abrir_tabla(std::string_view tcdbf, std::string_view tcorder);
  void cerrar_tabla(std::string_view tcalias);

  // Collections and payments (app_negocio_cobranzas.cpp): AUXI_FPAGO as XML, "" when the
  // conversion fails.
  std::string obtener_detalle_cobranzas(const xbase::Date& tddesde, const xbase::Date& tdhasta);
  std::string obtener_detalle_pagos(const xbase::Date& tddesde, const xbase::Date& tdhasta);

  RunContext& run() { return run_; }

 private:
  RunContext& run_;
};

}  // namespace velmora
