#include "temp/main1_start.h"

#include <optional>
#include <string>

#include "clases/app.h"
#include "clases/backup.h"
#include "clases/bkp_precios.h"
#include "clases/cryp.h"
#include "clases/text.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/replacement.h"
#include "host/text_log.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

// The classes each control file registers when asked to register itself.
struct ArchivoControl {
  std::string_view archivo;
  std::string_view progid;
};
constexpr ArchivoControl kControles[] = {{"comctl32.ocx", "COMCTL.ProgCtrl.1"}};

std::optional<std::string> buscar_tabla(xbase::Session& session, std::string_view nombre) {
  try {
    return session.resolve(nombre);
  } catch (const host::Error&) {
    return std::nullopt;
  }
}

// The kind of run in TIPO of the set-up table's first record, stored as a number or as a
// text of digits; both read to the same whole number. 1 without table or record.
int leer_tipo_setup(RunContext& run) {
  xbase::Session& session = run.session();
  const auto ruta = buscar_tabla(session, "setup.dbf");
  if (!ruta) return 1;
  WorkArea setup(session, *ruta, herramientas(run).generar_alias());
  setup->go_top();
  if (setup->eof()) return 1;
  const xbase::Value tipo = setup->get("TIPO");
  switch (tipo.kind()) {
    case xbase::ValueKind::text:
      return static_cast<int>(text::val(tipo.text()));
    case xbase::ValueKind::number:
    case xbase::ValueKind::integer:
    case xbase::ValueKind::floating:
      return static_cast<int>(tipo.as_decimal().to_int64().value_or(0));
    default:
      return 1;
  }
}

// The role stored in config.dbf, nullopt when it cannot be read: no table, no record, or no
// cipher component yet (the wizard installs it when it opens).
std::optional<bool> leer_rol_config(RunContext& run) {
  xbase::Session& session = run.session();
  try {
    const auto ruta = buscar_tabla(session, "config.dbf");
    if (!ruta) return std::nullopt;
    WorkArea configuracion(session, *ruta, herramientas(run).generar_alias());
    configuracion->go_top();
    if (configuracion->eof()) return std::nullopt;
    const cryp cifra(run);
    const std::string rol =
        text::trim(cifra.desencriptar(text::trim(configuracion->get("SERVIDOR").text())));
    return rol == "1";
  } catch (const host::Error&) {
    return std::nullopt;
  }
}

void fijar_rol(RunContext& run, bool central) {
  run.plesequipocentral = central;
  run.pc_datos_servidor = central ? "1" : "0";
}

void preguntar_rol(RunContext& run) {
  const int respuesta = run.dialogs.message_box(
      "Es la primer compu o equipo central en el que instala la aplicación ?", ui::kAskYesNo,
      "Atención");
  fijar_rol(run, respuesta == ui::kYes);
}

void decidir_rol(RunContext& run) {
  switch (run.pnsetup_tipo) {
    case 1:
    case 3:
      preguntar_rol(run);
      break;
    case 2:
      // An update whose role cannot be read asks, as a new installation does: the wizard and
      // the engine need "1" or "0".
      if (const auto central = leer_rol_config(run))
        fijar_rol(run, *central);
      else
        preguntar_rol(run);
      break;
    default:
      fijar_rol(run, run.plesequipocentral);
      break;
  }
}

// A restore or price roll-back cut off while it swapped the data folder's tables is finished or
// undone before this run reads them.
void recuperar_reemplazos(const host::FileSystem& files, const std::string& datos) {
  if (!files.folder_exists(datos)) return;
  for (std::string_view base : {backup::reemplazo_restauracion, bkp_precios::reemplazo_tablas})
    host::FileReplacement::recover(files, datos + std::string(base));
}

void fijar_carpetas(RunContext& run) {
  app& oapp = *run.oapp;
  const std::string exe = winpath::add_backslash(run.settings.host.program_folder);
  oapp.carpeta_exe = exe;
  if (run.plesequipocentral) oapp.carpeta_datos_sistema = exe + "data\\";
  oapp.carpeta_backup = exe + "backup\\";
  oapp.carpeta_temporal = exe + "tmp\\";
  if (!run.host.files().folder_exists(exe)) throw host::Error("Invalid path or file name.", 202);
  run.host.files().set_current_folder(exe);
  xbase::Session& session = run.session();
  session.set_default_folder(exe);
  session.set_search_path(run.plesequipocentral ? ".\\data;.\\datos" : "");
  if (run.plesequipocentral) recuperar_reemplazos(run.host.files(), oapp.carpeta_datos_sistema);
}

std::string unir(const std::vector<std::string>& carpetas) {
  std::string out;
  for (const auto& c : carpetas) out += (out.empty() ? "" : ";") + c;
  return out;
}

}  // namespace

bool registrar_ocx(RunContext& run, std::string_view tcnombreocx) {
  try {
    if (!run.host.files().file_exists(tcnombreocx)) return false;
    const std::string nombre = winpath::file_name(tcnombreocx);
    bool registro = false;
    for (const ArchivoControl& control : kControles) {
      if (!winpath::iequals(control.archivo, nombre)) continue;
      run.host.com().register_class(control.progid, run.host.files().absolute(tcnombreocx));
      registro = true;
    }
    return registro;  // a file without the entry point registers nothing
  } catch (const host::Error&) {
    return false;
  }
}

void fin(RunContext& run) {
  run.cfilelog.clear();
  run.pctiposistema.clear();
  run.pccarpetadatoscliente.clear();
  run.oapp.reset();
  run.tool.reset();
  run.oconfig.reset();
  run.pc_datos_servidor.reset();
  run.pcpuesto.clear();
}

int main1(RunContext& run, const AbrirAsistente& abrir_asistente) {
  host::FileSystem& files = run.host.files();
  run.cpathdesarrollo = unir(run.session().search_path());

  try {
    run.pnsetup_tipo = leer_tipo_setup(run);
  } catch (const host::Error&) {
    run.pnsetup_tipo = 1;  // an unreadable set-up table counts as a missing one
  }
  decidir_rol(run);

  const std::string log_inicial = winpath::join(files.current_folder(), run.cfilelog);
  try {
    if (files.file_exists(log_inicial)) files.remove_file(log_inicial);
  } catch (const host::Error&) {
    // A log that cannot be deleted is appended to.
  }

  run.tool = std::make_unique<herramientas>(run);
  run.oapp = std::make_unique<app>(run);
  run.oapp->puesto = "001";
  run.oapp->usuario = "001";

  bool carpetas = true;
  try {
    fijar_carpetas(run);
  } catch (const std::exception& e) {
    carpetas = false;
    const std::string log = winpath::join(files.current_folder(), run.cfilelog);
    host::append_text(files, log, std::string("seccion 1 ") + std::string(RunContext::crlf));
    host::append_text(files, log, std::string(e.what()) + std::string(RunContext::crlf));
  }

  if (carpetas && run.plesequipocentral && buscar_tabla(run.session(), "PARAMETROS.DBF"))
    run.oapp->cargar_parametros();

  const std::string ocx = winpath::join(run.settings.host.program_folder, "comctl32.ocx");
  if (files.file_exists(ocx)) registrar_ocx(run, ocx);

  if (carpetas && abrir_asistente) abrir_asistente(run);
  fin(run);
  return 0;
}

}  // namespace velmora
