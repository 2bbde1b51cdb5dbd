#include <exception>
#include <limits>

#include "clases/update.h"
#include "host/host.h"
#include "run_context.h"

namespace velmora {

bool espacio_suficiente(std::uintmax_t tamanio_datos, std::int64_t tamanio_descarga,
                        std::uintmax_t libre) {
  // The service's size is never negative for a real release; a negative one counts as none.
  const auto descarga = static_cast<std::uintmax_t>(tamanio_descarga > 0 ? tamanio_descarga : 0);
  constexpr std::uintmax_t limite = std::numeric_limits<std::uintmax_t>::max() / 2;
  if (tamanio_datos > limite || descarga > limite - tamanio_datos) return false;
  return libre >= (tamanio_datos + descarga) * 2;
}

bool update::chequear_servidor_ftp() {
  bool abierta = false;
  try {
    abierta = oftp.conexion_abrir();
  } catch (const std::exception&) {
    return false;
  }
  if (abierta) {
    try {
      oftp.conexion_cerrar();
    } catch (const std::exception&) {
    }
  }
  return abierta;
}

bool update::control_espacio_disco() {
  const host::FileSystem& files = run_.host.files();
  // The data folder's own files; a folder that is not there (a workstation's) holds none.
  std::uintmax_t datos = 0;
  if (!carpeta_datos_sistema.empty() && files.folder_exists(carpeta_datos_sistema))
    for (const host::DirEntry& entrada : files.list(carpeta_datos_sistema, "*.*"))
      if (!entrada.is_folder) datos += entrada.size;
  const std::uintmax_t libre = files.free_space(en_carpeta_actual(carpeta_backup));
  if (!espacio_suficiente(datos, filestodownloadsize, libre)) {
    actualizar_estado_actualizacion("No hay espacio disponible en el disco ... contacte a Soporte");
    return false;
  }
  return true;
}

}  // namespace velmora
