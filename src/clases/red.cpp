#include "clases/red.h"

#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "clases/app.h"
#include "clases/text.h"
#include "host/batch/quoting.h"
#include "host/batch/shell.h"
#include "host/codepage.h"
#include "host/error.h"
#include "host/host.h"
#include "host/state/mapped_drives.h"
#include "host/state/shares.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;
using host::batch::quoted_for_batch;

// How long the mapping waits for the drive to appear, as the batch runs on its own.
constexpr std::chrono::seconds kPausaConexion{3};
constexpr std::chrono::milliseconds kSondeo{50};
constexpr std::string_view kSinEquipo = "Debe indicar el nombre del equipo central";

std::string raiz(const std::string& unidad) {
  return unidad + "\\";
}

std::optional<char> primer_caracter_invalido(std::initializer_list<std::string_view> valores) {
  for (auto valor : valores) {
    if (auto malo = host::batch::unquotable_in_batch(valor)) return malo;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

std::string texto_conectar_red(const std::string& unidad, const std::string& recurso,
                               const std::string& clave, const std::string& usuario) {
  return "NET USE " + unidad + " " + quoted_for_batch(recurso) + " " + quoted_for_batch(clave) +
         " /user:" + quoted_for_batch(usuario) + " /persistent:yes\r\n";
}

std::string texto_change_install(const std::string& recurso, const std::string& carpeta,
                                 const std::string& usuario) {
  return "NET SHARE " + quoted_for_batch(recurso) + "=" + quoted_for_batch(carpeta) +
         " /grant:" + quoted_for_batch(usuario) + ",CHANGE\r\nICACLS " + quoted_for_batch(carpeta) +
         " /grant " + quoted_for_batch(usuario) + ":(R,W,AD)";
}

}  // namespace detail

std::string red::averiguar_letra_unidad_disponible() {
  for (char letra = 'Z'; letra >= 'A'; --letra) {
    if (!host::state::drive_letter_in_use(run_.host, letra)) return std::string(1, letra) + ":";
  }
  return {};
}

bool red::conectar_unidad_red(const std::string& tcservidor, const std::string& tcusuario,
                              const std::string& tcclave, const std::string& tcrecurso,
                              std::string& tcunidad, std::string& tcerror) {
  // Without a name the disconnection would take every mapping, and "\\\share" reaches nothing.
  if (text::trim(tcservidor).empty()) {
    tcerror = std::string(kSinEquipo);
    tcunidad.clear();
    return false;
  }
  // What double quotes cannot carry would change the command: such a value never reaches it.
  if (auto malo = primer_caracter_invalido({tcservidor, tcusuario, tcclave, tcrecurso})) {
    tcerror =
        "Los datos de conexión contienen un carácter no permitido: " + host::batch::describe(*malo);
    tcunidad.clear();
    return false;
  }
  desconectar_servidor(tcservidor);
  tcunidad = averiguar_letra_unidad_disponible();
  if (tcunidad.empty()) {
    tcerror = "No queda una letra de unidad libre";
    return false;
  }

  const auto& files = run_.host.files();
  const std::string recurso = "\\\\" + tcservidor + "\\" + tcrecurso;
  const std::string batch = winpath::join(files.current_folder(), "conectar_red.bat");
  host::RemoveOnExit borrar(files, batch);
  // The batch carries the password: only its owner may read it, from before it holds it.
  files.write_file(batch, "");
  files.make_private(batch);
  files.write_file(batch, host::cp1252::from_utf8(
                              detail::texto_conectar_red(tcunidad, recurso, tcclave, tcusuario)));

  host::batch::Shell(run_.host).start(host::batch::quoted(batch));
  // The drive counts only when it is there within the pause; it is looked for all along, so a
  // mapping that is quicker ends the wait sooner.
  const auto limite = std::chrono::steady_clock::now() + kPausaConexion;
  bool conectada = files.folder_exists(raiz(tcunidad));
  while (!conectada && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(kSondeo);
    conectada = files.folder_exists(raiz(tcunidad));
  }
  if (!conectada) tcunidad.clear();
  return conectada;
}

bool red::esta_unidad_conectada(const std::string& tcunidad) {
  if (text::trim(tcunidad).empty()) return false;
  const auto& files = run_.host.files();
  const std::string unidad = text::trim(tcunidad);
  return files.folder_exists(raiz(unidad)) && files.file_exists(unidad + "\\HEADVENTAS.DBF");
}

std::string red::ejecutar_comando(const std::string& tccomando) {
  auto resultado = host::batch::Shell(run_.host).run("cmd /C " + tccomando);
  if (!resultado.started) return "Error ejecutando " + tccomando + ": " + resultado.error;
  return "Comando ejecutado: " + tccomando;
}

std::string red::desconectar_servidor(const std::string& tcservidor) {
  const std::string texto = "Se eliminaron conexiones activas con " + tcservidor;
  // An empty name would match every mapping of the listing.
  if (text::trim(tcservidor).empty()) return texto;
  const auto& facts = run_.host.facts();
  const auto& files = run_.host.files();
  const std::string temporal = facts.variable("TEMP").value_or(facts.temp_folder);
  if (!files.folder_exists(temporal)) files.make_folders(temporal);
  // Quoted: a TEMP folder with blanks in its path is still one file name.
  ejecutar_comando("NET USE > \"%TEMP%\\conexiones.txt\"");
  const std::string listado =
      host::cp1252::to_utf8(files.read_file(winpath::join(temporal, "conexiones.txt")));

  // The remote column of a mapping to this machine, or to one whose name begins with its name,
  // begins with a blank and \\NAME; the network's name further on the line does not count.
  const std::string remoto = " \\\\" + winpath::upper(text::trim(tcservidor));
  std::istringstream lineas(listado);
  std::string linea;
  while (std::getline(lineas, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    const std::string mayusculas = winpath::upper(text::trim(linea));
    const auto barras = mayusculas.find("\\\\");
    if (mayusculas.find(remoto) == std::string::npos) continue;
    const auto dos_puntos = mayusculas.substr(0, barras).find(':');
    if (dos_puntos == std::string::npos || dos_puntos < 1) continue;
    const std::string unidad = mayusculas.substr(dos_puntos - 1, 2);
    if (std::isalpha(static_cast<unsigned char>(unidad[0]))) desconectar_unidad_red(unidad);
  }
  return texto;
}

std::string red::desconectar_unidad_red(const std::string& tcunidad) {
  const auto letra = winpath::drive_letter(text::trim(tcunidad));
  if (!letra || !host::state::MappedDrives(run_.host.state()).remove(*letra)) {
    return "No se pudo desconectar " + tcunidad + ": This network connection does not exist.";
  }
  return "Unidad " + tcunidad + " desconectada exitosamente.";
}

bool red::compartir_carpeta(const std::string& tccarpeta, const std::string& tcrecurso) {
  if (text::trim(tccarpeta).empty()) return false;
  std::string carpeta = tccarpeta;
  if (!carpeta.empty() && carpeta.back() == '\\') carpeta.pop_back();
  const std::string usuario = run_.host.facts().variable("USERNAME").value_or(std::string());
  if (auto malo = primer_caracter_invalido({carpeta, tcrecurso, usuario})) {
    run_.dialogs.message_box(
        "No se puede compartir la carpeta: contiene un carácter no permitido: " +
            host::batch::describe(*malo),
        ui::kIconExclamation, "Atencion");
    return false;
  }

  const auto& files = run_.host.files();
  const std::string batch =
      files.absolute(winpath::join(files.current_folder(), "change_install.bat"));
  files.write_file(
      batch, host::cp1252::from_utf8(detail::texto_change_install(tcrecurso, carpeta, usuario)));
  host::batch::Shell(run_.host).run(host::batch::quoted(batch));
  return carpeta_esta_compartida(carpeta);
}

bool red::compartir_carpeta_datos() {
  if (!run_.oapp) return false;
  return red(run_).compartir_carpeta(text::trim(run_.oapp->carpeta_datos_sistema),
                                     text::trim(run_.oapp->recurso_compartido_datos_server));
}

bool red::carpeta_esta_compartida(const std::string& tccarpeta) {
  if (text::trim(tccarpeta).empty()) {
    run_.dialogs.message_box("Debe indicar la carpeta ", ui::kIconExclamation, "Atencion");
    return false;
  }
  std::string carpeta = text::trim(tccarpeta);
  if (!carpeta.empty() && carpeta.back() == '\\') carpeta.pop_back();
  const std::string buscada = winpath::upper(carpeta);
  for (const auto& recurso : host::state::Shares(run_.host.state()).list()) {
    if (winpath::upper(recurso.path) == buscada) return true;
  }
  return false;
}

}  // namespace velmora
