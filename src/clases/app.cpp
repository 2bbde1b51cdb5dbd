/*
 * Sets up the application's session, loads its settings and works out its folders. The settings go
 * from the PARAMETROS table into oconfig in the run context, which also supplies the mode flags
 * and the client folder that must be set before the executable's folder is asked for. Loading
 * settings and making work folders report host errors in a message box and return false or an
 * empty string, while a missing flag or an invalid session throws to the caller.
 */
#include "clases/app.h"

#include "clases/text.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/clock.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

// Tries of a dated work folder name before giving up: each try draws a new unique name.
constexpr int kWorkFolderTries = 20;

[[noreturn]] void missing_variable(std::string_view name) {
  throw host::Error("Variable '" + std::string(name) + "' is not found.", 12);
}

}  // namespace

app::app(RunContext& run, std::optional<int> tnsesion) : run_(run) {
  aplicacion_exe_file_name = "velmora.exe";
  // A missing, zero or negative number selects session 1. The test also guarantees that the
  // optional holds a value before it is dereferenced.
  nrosesion = datasessionid = tnsesion.value_or(0) > 0 ? *tnsesion : 1;
  if (!run_.sessions.set_current(datasessionid))
    throw host::Error("Data session number is invalid.", 1540);
  pcuser = run_.host.facts().variable("USERNAME").value_or(run_.host.facts().user_name);
  pcname = run_.host.facts().variable("COMPUTERNAME").value_or(run_.host.facts().computer_name);
  recurso_compartido_datos_server = "velm_data";
  es_equipo_central = true;
  resolucion_ancho_minimo = 1024;
  resolucion_alto_minimo = 625;
}

bool app::cargar_parametros() {
  // Starts from an empty object, so settings of an earlier load are dropped even if this one
  // fails; rows read before a failure stay in it.
  run_.oconfig.emplace();
  vacio& oconfig = *run_.oconfig;
  xbase::Session& session = run_.session();
  try {
    // If the alias is already in use, a generated one opens the table again beside it.
    WorkArea parametros(session, "PARAMETROS",
                        session.used("PARAMETROS") ? herramientas(run_).generar_alias()
                                                   : std::string("PARAMETROS"));
    xbase::Table& tabla = *parametros;
    for (std::uint32_t fila = 1; fila <= tabla.record_count(); ++fila) {
      tabla.go_to(fila);
      if (tabla.deleted()) continue;
      const std::string tipo = winpath::lower(text::trim(tabla.get("TIPO").text()));
      if (tipo.empty()) continue;
      // TIPO is one letter and also names the column that holds the value: a row with "N" is read
      // from column N. The length test is needed because find would also accept a run such as
      // "hc". The error thrown here is caught below, so one bad row ends the load.
      if (tipo.size() != 1 || std::string_view("hcndtlb").find(tipo) == std::string_view::npos ||
          !tabla.structure().find(tipo))
        missing_variable(winpath::upper(tipo));
      xbase::Value valor = tabla.get(tipo);
      // Only "c" values are trimmed; the other types keep what the table returns.
      if (tipo == "c" && valor.kind() == xbase::ValueKind::text) valor = text::trim(valor.text());
      const std::string nombre = winpath::lower(text::trim(tabla.get("NOMBRE").text()));
      // A name that cannot be a property costs its row, once: the next load skips it.
      if (!oconfig.agregar_propiedad(nombre, std::move(valor))) tabla.mark_deleted();
    }
  } catch (const host::Error& e) {
    run_.dialogs.message_box(std::string("Error al cargar configuraciones de la app: ") + e.what(),
                             ui::kIconExclamation, "Error");
    return false;
  }
  return true;
}

std::string app::crear_carpeta_temporal() {
  const int stop = ui::kIconStop;
  if (text::trim(carpeta_temporal).empty()) {
    run_.dialogs.message_box("Error: La variable 'cCarpetaTemporal' no está definida o está vacía.",
                             stop, "Error");
    return {};
  }
  host::FileSystem& files = run_.host.files();
  // Declared outside the try so that the error message can show it.
  std::string base;
  try {
    base = winpath::add_backslash(files.absolute(carpeta_temporal));
    if (!files.folder_exists(base)) files.make_folders(base);
  } catch (const host::Error& e) {
    run_.dialogs.message_box("No se pudo crear la carpeta temporal base: " + base + "\r" + e.what(),
                             stop, "Error");
    return {};
  }

  // The name must be new on disk: a folder of that name may belong to another process.
  const std::string fecha = host::format_yyyymmdd(run_.host.clock().now());
  std::string carpeta;
  bool creada = false;
  // Only a name already taken leads to another try; a folder that cannot be made ends the loop at
  // once.
  for (int intento = 0; intento < kWorkFolderTries && !creada; ++intento) {
    const std::string unico = run_.host.names().next();
    // The folder is named by the date and the last six characters of the unique name, which must
    // have at least six or substr throws.
    carpeta = base + fecha + unico.substr(unico.size() - 6) + "\\";
    if (files.exists(carpeta)) continue;
    try {
      files.make_folder(carpeta);
      creada = true;
    } catch (const host::Error&) {
      break;
    }
  }
  if (!creada) {
    run_.dialogs.message_box("Error: No se pudo crear la carpeta temporal " + carpeta, stop,
                             "Error");
    run_.dialogs.message_box("Error: Se intentó crear la carpeta temporal pero falló.", stop,
                             "Error");
    return {};
  }
  return carpeta;
}

std::string app::obtener_carpeta_padre(std::string_view tcruta) const {
  const std::string ruta =
      winpath::strip_backslash(run_.host.files().absolute(tcruta));  // "C:\a\b"
  return winpath::add_backslash(winpath::parent(ruta));
}

std::string app::obtener_carpeta_exe() const {
  // Production without simulation gives the program folder; simulated production and development
  // both give the client's folder, returned as it was set. The simulation flag is required only in
  // production.
  if (!run_.plModoProduccion) missing_variable("PLMODOPRODUCCION");
  if (*run_.plModoProduccion) {
    if (!run_.plSimularModoProduccion) missing_variable("PLSIMULARMODOPRODUCCION");
    if (!*run_.plSimularModoProduccion)
      return winpath::add_backslash(run_.settings.host.program_folder);
  }
  if (!run_.pcCarpetaExeCliente) missing_variable("PCCARPETAEXECLIENTE");
  return *run_.pcCarpetaExeCliente;
}

std::string app::seleccionar_carpeta() {
  const auto elegida = run_.dialogs.pick_folder({}, "Seleccione la carpeta");
  // A cancelled dialog gives an empty string.
  return elegida ? winpath::strip_backslash(*elegida) : std::string();
}

void app::seteo(std::optional<int> tnsesion) {
  // Without a number the current session stays selected, and it is the one reset below.
  if (tnsesion && !run_.sessions.set_current(*tnsesion))
    throw host::Error("Data session number is invalid.", 1540);
  run_.session().environment() = xbase::Environment::working();
}

}  // namespace velmora
