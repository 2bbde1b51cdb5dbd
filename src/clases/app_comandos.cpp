// The application object's Windows commands: the batch runner, the component and screen
// checks, and the elevated firewall and sharing commands.
#include <optional>

#include "clases/app.h"
#include "clases/text.h"
#include "host/batch/quoting.h"
#include "host/batch/shell.h"
#include "host/codepage.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

// ShellExecute's answers above this value mean started.
constexpr int kIniciado = 32;
// Windows' status of a wait that ran out of time.
constexpr int kTiempoAgotado = 258;
constexpr int kSegundosNota = 5;

// Files that the component check looks for: the platform's tools library and the FTP
// transfer library.
constexpr std::string_view kLibreriaHerramientas = "foxtools.fll";
constexpr std::string_view kLibreriaFtp = "ftptransfer.dll";

constexpr std::string_view kReglaServidor =
    "/c netsh advfirewall firewall add rule name=VelmoraServer dir=in action=allow protocol=TCP "
    "localport=3306";

// Found in the default folder or along the search path of the current set of open tables.
bool hay_archivo(RunContext& run, std::string_view nombre) {
  const auto& files = run.host.files();
  const auto& sesion = run.session();
  if (files.file_exists(winpath::join(sesion.default_folder(), nombre))) return true;
  for (const auto& carpeta : sesion.search_path()) {
    if (files.file_exists(winpath::join(files.absolute(carpeta), nombre))) return true;
  }
  return false;
}

}  // namespace

int app::ejecutar_comando_windows(const std::string& tccomando, const std::string& tccarpeta,
                                  const std::string& tcarchivo) {
  if (tccomando.empty()) return -1;
  const auto& files = run_.host.files();
  const std::string ruta = winpath::add_backslash(tccarpeta) + tcarchivo;
  if (files.file_exists(ruta)) files.remove_file(ruta);
  host::RemoveOnExit borrar(files, ruta);
  // A command may carry a password (the dumps): only its owner reads the file.
  files.write_file(ruta, "");
  files.make_private(ruta);
  files.write_file(ruta, host::cp1252::from_utf8(tccomando));

  auto resultado = host::batch::Shell(run_.host).run(host::batch::quoted(ruta));
  if (!resultado.started) throw host::Error(resultado.error);
  // A batch that never ends is stopped at the settings' time limit and counts as failed.
  if (resultado.timed_out) return kTiempoAgotado;
  return resultado.exit_code;
}

bool app::check_app_components(std::string& tcerror) {
  tcerror.clear();
  bool resultado = true;
  if (!run_.host.com().is_registered("MSSOAP.SoapClient30")) {
    resultado = false;
    tcerror += "Falta libreria de comunicacion web MSSOAP";
  }
  try {
    if (!hay_archivo(run_, kLibreriaHerramientas)) {
      resultado = false;
      tcerror += "Falta libreria " + std::string(kLibreriaHerramientas);
    }
    if (!hay_archivo(run_, kLibreriaFtp)) {
      resultado = false;
      tcerror += "Falta libreria de conexion " + std::string(kLibreriaFtp);
    }
    if (!hay_archivo(run_, "azip32.dll") || !hay_archivo(run_, "aunzip32.dll")) {
      resultado = false;
      tcerror += "Faltan librerias de compresion azip32 aunzip32";
    }
  } catch (const host::Error&) {
    resultado = false;
  }
  return resultado;
}

bool app::es_usuario_admin() {
  return run_.host.facts().administrator;
}

bool app::verificar_resolucion_pantalla() {
  const auto& facts = run_.host.facts();
  return facts.screen_width >= resolucion_ancho_minimo &&
         facts.screen_height >= resolucion_alto_minimo;
}

bool app::sincronizar_fechahora_central(const std::string&) {
  return true;
}

int app::shellexecuteex(const std::string& tcparametros) {
  return host::batch::Shell(run_.host).start_elevated(tcparametros);
}

bool app::habilitar_puerto_mysql() {
  // Waited for, so that the result tells what netsh answered, not only that it started.
  auto resultado = host::batch::Shell(run_.host).run_elevated(kReglaServidor);
  run_.dialogs.status("Configurando la seguridad de la App ... 0", kSegundosNota);
  return resultado.succeeded();
}

bool app::habilitar_app_en_firewall(const std::string& tccarpeta, const std::string& tcarchivo) {
  if (text::trim(tccarpeta).empty() || text::trim(tcarchivo).empty()) return false;
  const std::string programa =
      winpath::add_backslash(text::trim(tccarpeta)) + text::trim(tcarchivo);
  // The path stands in netsh's single quotes on a command line: what would end them or the
  // command never reaches it.
  if (auto malo = host::batch::unsafe_unquoted(programa)) {
    error_hubo = true;
    error_mensaje = "La ruta del programa contiene un carácter no permitido en un comando: " +
                    host::batch::describe(*malo);
    return false;
  }
  host::batch::Shell shell(run_.host);
  // The removal has ended before the new rules are added, so it cannot remove them.
  shell.run_elevated("/c netsh advfirewall firewall delete rule name=VelmoraApp");
  run_.dialogs.status("Configurando la seguridad de la App ... 1", kSegundosNota);
  auto entrada = shell.run_elevated(
      "/c netsh advfirewall firewall add rule name=VelmoraApp dir=in action=allow program='" +
      programa + "' enable=yes");
  run_.dialogs.status("Configurando la seguridad de la App ... 2", kSegundosNota);
  auto salida = shell.run_elevated(
      "/c netsh advfirewall firewall add rule name=VelmoraApp dir=out action=allow program='" +
      programa + "' enable=yes");
  run_.dialogs.status("Configurando la seguridad de la App ... 3", kSegundosNota);
  return entrada.succeeded() && salida.succeeded();
}

bool app::configurar_uso_compartido(const std::string& tcestado) {
  const bool encender = winpath::upper(tcestado).starts_with("ON");
  const std::string parametros =
      std::string(
          "/c netsh advfirewall firewall set rule group='File and Printer Sharing' new "
          "enable=") +
      (encender ? "Yes" : "No");
  return shellexecuteex(parametros) > kIniciado;
}

}  // namespace velmora
