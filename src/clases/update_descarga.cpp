#include <chrono>
#include <thread>

#include "clases/update.h"
#include "host/host.h"
#include "host/win_path.h"
#include "net/ftp_account.h"
#include "run_context.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

struct archivo_version {
  std::string nombre;
  const char* progreso;
};

}  // namespace

bool carpeta_version_valida(std::string_view carpeta) {
  for (unsigned char c : carpeta)
    if (c == '@' || c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string update::url_descarga(std::string_view carpeta, std::string_view archivo) const {
  return "FTP://" + oftp.servidor_usuario + ":" + oftp.servidor_clave + "@" +
         oftp.servidor_direccion + net::ftp_url_path(carpeta) + net::ftp_url_name(archivo);
}

bool update::descargar_archivos_actualizacion() {
  const host::FileSystem& files = run_.host.files();
  if (!files.folder_exists(carpeta_temporal)) {
    crear_carpeta_trabajo();
  } else {
    for (const char* patron : {"*.exe", "*.zip"})
      for (const host::DirEntry& entrada : files.list(carpeta_temporal, patron))
        if (!entrada.is_folder) files.remove_file(wp::join(carpeta_temporal, entrada.name));
  }

  std::vector<archivo_version> archivos{{app_file, "Descargando la aplicacion"},
                                        {"infover.dbf", "Descargando informacion de la version"},
                                        {"infover.fpt", "Descargando informacion de la version 2"}};
  if (es_equipo_servidor)
    archivos.push_back({std::string(archivo_estructuras), "Descargando la base de datos"});

  int llegados = 0;
  for (const archivo_version& archivo : archivos) {
    const ftp_transfer libreria = ftp_transfer::cargar(run_);
    const std::string texto = archivo.progreso;
    ultimo_progreso_.clear();
    const bool llego = libreria.FTPGet(
        url_descarga("/" + ftp_carpeta_version, archivo.nombre),
        wp::join(carpeta_temporal, archivo.nombre),
        [this, &texto](const ftp_progreso& p) { actualizar_estado_descargar(texto, p); });
    if (llego) ++llegados;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // A workstation needs its three files; the central machine any three of its four.
  return llegados >= 3;
}

void update::actualizar_estado_descargar(const std::string& tctexto, const ftp_progreso& progreso) {
  if (progreso.nConnectTotalBytes == 0) {
    if (tctexto == ultimo_progreso_) return;
    ultimo_progreso_ = tctexto;
    if (ocontainerform) ocontainerform->mostrar_estado(tctexto, std::nullopt);
    return;
  }
  const auto porcentaje = progreso.nConnectBytesSoFar * 100 / progreso.nConnectTotalBytes;
  std::string linea = tctexto + " " + std::to_string(porcentaje) + " % completado ";
  // The library reports every piece received; a text already shown is not shown again.
  if (linea == ultimo_progreso_) return;
  ultimo_progreso_ = linea;
  if (wizard_form* destino = destino_estado()) destino->mostrar_estado(linea, std::nullopt);
}

}  // namespace velmora
