// The steps that tie the installation into Windows: the administrator test, the copy of the
// program folder, the temporary folder, file sharing and the data share, the firewall rules,
// the desktop shortcut and the uninstall entry.
#include <cstdio>

#include "clases/app.h"
#include "clases/red.h"
#include "clases/text.h"
#include "host/batch/quoting.h"
#include "host/batch/shell.h"
#include "host/error.h"
#include "host/host.h"
#include "host/state/registry.h"
#include "host/state/shortcuts.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

constexpr std::string_view kClaveDesinstalar =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

// ddmmyyyy_hhmmss
std::string nombre_copia(const host::DateTime& t) {
  char out[32];
  std::snprintf(out, sizeof out, "%02d%02d%04d_%02d%02d%02d", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  return out;
}

}  // namespace

bool frmUPDATE::es_usuario_admin() {
  return run_.host.facts().administrator;
}

bool frmUPDATE::backup_carpeta(const std::string& origen, const std::string& destino) {
  if (text::trim(origen).empty() || text::trim(destino).empty()) return false;
  const std::string carpeta_origen = winpath::add_backslash(text::trim(origen));
  const std::string carpeta_destino = winpath::add_backslash(text::trim(destino));
  const host::FileSystem& files = run_.host.files();
  if (!files.folder_exists(carpeta_origen)) {
    run_.dialogs.message_box("La carpeta de origen no existe.", ui::kIconStop, "Error");
    return false;
  }
  // The folders come from the backup page: a name that no quoting can carry into the batch
  // file is refused rather than let it change the command.
  if (host::batch::unquotable_in_batch(carpeta_origen) ||
      host::batch::unquotable_in_batch(carpeta_destino)) {
    registrar_log("Error al realizar el backup.");
    return false;
  }
  if (!files.folder_exists(carpeta_destino)) files.make_folders(carpeta_destino);
  const std::string copia = carpeta_destino + nombre_copia(run_.host.clock().now());
  files.make_folder(copia);

  const std::string comando = "XCOPY /E /I /Y " +
                              host::batch::quoted_for_batch(carpeta_origen + "*.*") + " " +
                              host::batch::quoted_for_batch(copia);
  const int estado =
      run_.oapp->ejecutar_comando_windows(comando, carpeta_actual_sistema(), "backup_carpeta.bat");
  registrar_log("Realizado el backup de la instalacion anterior !!!");
  if (estado == 0) {
    registrar_log("Backup completado en: " + copia);
    return true;
  }
  registrar_log("Error al realizar el backup.");
  return false;
}

int frmUPDATE::runwait(const std::string& comando) {
  // Our host gives no process object back: 1 tells that the command was started.
  return host::batch::Shell(run_.host).start(comando) ? 1 : 0;
}

void frmUPDATE::crear_carpeta_temporal() {
  const std::string carpeta = winpath::add_backslash(carpeta_actual_sistema()) + "tmp";
  if (!run_.host.files().folder_exists(carpeta)) run_.host.files().make_folder(carpeta);
}

void frmUPDATE::habilitar_compartir_archivos() {
  run_.oapp->configurar_uso_compartido("ON");
  registrar_log("Se habilito el servicio Compartir archivos e impresoras");
}

void frmUPDATE::carpeta_datos_compartir() {
  if (red(run_).compartir_carpeta_datos())
    registrar_log("El sistema fue habilitado para los equipos de red");
  else
    registrar_log("No se pudo habilitar el sistema para los equipos de red");
}

void frmUPDATE::firewall_habilitar_mysql() {
  if (!es_equipo_central) return;
  if (run_.oapp->habilitar_puerto_mysql())
    registrar_log("Se habilito el servidor de datos en el firewall");
  else
    registrar_log("No se pudo habilitar el servidor de datos en el firewall");
}

void frmUPDATE::firewall_habilitar_velmora() {
  app& oapp = *run_.oapp;
  oapp.reiniciar_error();
  if (oapp.habilitar_app_en_firewall(carpeta_actual_sistema(), oapp.aplicacion_exe_file_name)) {
    registrar_log("Velmora fue habilitado en el firewall");
    return;
  }
  registrar_log("No se pudo habilitar Velmora en el firewall");
  // A refused program path says why.
  if (oapp.error_hubo && oapp.error_mensaje && !oapp.error_mensaje->empty())
    registrar_log(*oapp.error_mensaje);
}

void frmUPDATE::crear_acceso_directo_app(const std::string& carpeta,
                                         const std::string& ejecutable) {
  registrar_log("Creando el acceso directo en el escritorio");
  const std::string escritorio = run_.host.facts().desktop_folder;
  if (escritorio.empty()) throw host::Error("The special folder Desktop is not known");
  host::state::Shortcut acceso;
  acceso.target = winpath::add_backslash(carpeta) + ejecutable;
  acceso.description = "Velmora App";
  acceso.working_folder = carpeta;
  acceso.icon = acceso.target + ",0";
  host::state::save_shortcut(run_.host.files(), winpath::join(escritorio, "velmora.lnk"), acceso);
  registrar_log("Se creo el acceso directo ");
}

bool frmUPDATE::registrar_app_en_windows(const std::string& carpeta,
                                         const std::string& ejecutable) {
  const host::state::Registry registro(run_.host.state());
  const bool administrador = run_.host.facts().administrator;
  const std::pair<const char*, std::string> valores[] = {
      {"DisplayName", "Velmora"},
      {"DisplayVersion", "1.0.0"},
      {"Publisher", "Velmora"},
      {"UninstallString", winpath::add_backslash(carpeta) + "velmora_uninstall.exe"},
      {"InstallLocation", carpeta},
      {"DisplayIcon", ejecutable},
  };
  try {
    for (const auto& [nombre, contenido] : valores)
      registro.set(kClaveDesinstalar, {nombre, "REG_SZ", contenido}, administrador);
  } catch (const std::exception&) {
    registrar_log("Error al registrar la app en windows (2)");
  }
  registrar_log("Registro finalizado");
  return true;
}

}  // namespace velmora
