#include <string>

#include "clases/cryp.h"
#include "clases/text.h"
#include "clases/update.h"
#include "clases/version.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

constexpr std::size_t kLargoFrase = 25;

}  // namespace

bool update::requiere_actualizar_sistema(std::optional<std::string_view>) {
  const std::string instalada = oversion.obtener_version_exe();
  const std::string publicada = oversion.obtener_version_web();
  actualizar_log("version exe: " + std::to_string(numero_de_version(instalada)));
  actualizar_log("version web: " + std::to_string(numero_de_version(publicada)));
  // Ordered part by part: the numbers above lose the parts' bounds (2.6.1 gives 261 < 2513).
  return comparar_versiones(instalada, publicada) < 0;
}

bool update::descargar_app_auxiliar() {
  std::string carpeta = text::trim(ows.obtener_carpeta_ultima_version(sistema));
  // A folder that could redirect the account elsewhere is not used: the address lacks it.
  if (!carpeta_version_valida(carpeta)) carpeta.clear();
  const ftp_transfer libreria = ftp_transfer::cargar(run_);
  const std::string texto = "Descargando archivos auxiliares";
  ultimo_progreso_.clear();
  return libreria.FTPGet(
      url_descarga(carpeta, app_auxiliar), wp::add_backslash(carpeta_exe) + app_auxiliar,
      [this, &texto](const ftp_progreso& p) { actualizar_estado_descargar(texto, p); });
}

std::string update::linea_actualizador() const {
  const std::optional<std::string> frase = run_.settings.text(clave_frase_actualizador);
  if (!frase || frase->size() != kLargoFrase)
    throw host::Error("The setting '" + std::string(clave_frase_actualizador) +
                          "' must hold a phrase of 25 characters.",
                      12);
  // The enciphered phrase may hold blanks: it goes as one word, quoted when it needs it.
  const std::string cifrada = argumento_de_linea(cryp(run_).encriptar(*frase));
  return wp::add_backslash(carpeta_exe) + app_auxiliar + " " + sistema + "  " + cifrada + " ";
}

void update::abrir_actualizador() {
  const std::string linea = linea_actualizador();
  // The program is handed on whole, so blanks in the program folder cannot change what runs.
  const std::string programa = wp::add_backslash(carpeta_exe) + app_auxiliar;
  wscript_shell shell(run_);
  shell.CurrentDirectory = carpeta_exe;
  shell.Run(programa, std::string_view(linea).substr(programa.size()));
}

std::string update::obtener_notas_ultima_version(std::optional<std::string_view>) {
  return webservices(run_).obtener_notas_ultima_version(sistema);
}

}  // namespace velmora
