#include <exception>

#include "clases/update.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

constexpr const char* kActualizado =
    "Tu sistema fue actualizado , en breves se abrira la nueva version del programa";
constexpr const char* kNoInstalado =
    "No se pudo instalar la nueva version, posiblemente el sistema estuvo abierto durante la "
    "actualizacion";

}  // namespace

bool update::copiar_ejecutable(const std::function<void(const std::string&)>& anotar) {
  const std::string origen = carpeta_temporal + app_file;
  const std::string destino = wp::add_backslash(carpeta_exe) + app_file;
  const host::FileSystem& files = run_.host.files();
  try {
    // Written beside the installed one and renamed over it: a copy that breaks off leaves the
    // installed executable whole.
    files.write_file_atomic(destino, files.read_file(origen));
    return true;
  } catch (const std::exception& error) {
    const auto* host_error = dynamic_cast<const host::Error*>(&error);
    anotar(error.what());
    anotar("Error " + std::to_string(host_error ? host_error->code() : 0) + " al copiar " + origen +
           " en " + destino);
    return false;
  }
}

void update::copiar_nuevo_exe() {
  actualizar_log("en metodo copiar_nuevo_exe");
  actualizar_log("archivo origen: " + carpeta_temporal + app_file);
  actualizar_log("archivo destino: " + carpeta_exe + app_file);
  actualizar_log("ANTES DEL TRY");
  actualizar_log("intentemos copiar el archivo exe");
  const bool copiado =
      copiar_ejecutable([this](const std::string& linea) { actualizar_log(linea); });
  actualizar_estado_actualizacion(copiado ? kActualizado : kNoInstalado);
}

void update::abrir_aplicacion() {
  wscript_shell shell(run_);
  shell.CurrentDirectory = carpeta_exe;
  shell.Run(wp::add_backslash(carpeta_exe) + app_file);
}

}  // namespace velmora
