// The backup's files: the work folder, copies of one kind of file, the cipher of each file,
// the archive, and the plain copy of a folder.
#include <algorithm>
#include <array>

#include "clases/app.h"
#include "clases/backup.h"
#include "clases/dbf_referencia.h"
#include "clases/errores.h"
#include "clases/text.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

constexpr std::array<std::string_view, 4> kPatronesArchivados = {"*.DBF", "*.FPT", "*.CDX",
                                                                 "*.SQL"};
constexpr std::array<std::string_view, 5> kTiposValidos = {"DBF", "CDX", "FPT", "CAB", "ZIP"};

// The tax number in the archive's name: the setting without dashes, "nocuit" when unreadable.
std::string cuit_para_nombre(const std::optional<vacio>& oconfig) {
  if (!oconfig) return "nocuit";
  const xbase::Value* valor = oconfig->propiedad("empresa_cuit");
  if (!valor || valor->kind() != xbase::ValueKind::text) return "nocuit";
  std::string cuit = text::trim(valor->text());
  std::erase(cuit, '-');
  return cuit;
}

}  // namespace

std::string backup::crear_subcarpeta_temporal() {
  const std::string carpeta = oapp().crear_carpeta_temporal();
  if (carpeta.empty()) {
    informar_estado("No se puede crear la carpeta temporal de descarga de actualizaciones");
    return {};
  }
  return wp::add_backslash(carpeta);
}

bool backup::copiar_archivos_a_carpeta_temporal() {
  const std::string datos = oapp().carpeta_datos_sistema;
  bool todos = true;
  for (const char* tipo : {"DBF", "CDX", "FPT"})
    todos = copiar_archivos(tipo, datos, carpeta_temporal_backup) && todos;
  return todos;
}

bool backup::copiar_archivos(std::string_view tcextension, std::string_view tcorigen,
                             std::string_view tcdestino) {
  const std::string extension = wp::upper(text::trim(tcextension));
  if (std::find(kTiposValidos.begin(), kTiposValidos.end(), extension) == kTiposValidos.end()) {
    run_.dialogs.message_box(
        "Error: El tipo de archivo especificado no es válido. Se esperaba 'DBF', 'CDX' , 'FPT' , "
        "'ZIP'.",
        ui::kIconStop, "Error");
    return false;
  }
  const std::string origen(tcorigen);
  const std::optional<std::vector<std::string>> archivos = archivos_del_tipo(extension, origen);
  if (!archivos) return false;

  const std::string destino = wp::add_backslash(tcdestino);
  for (const std::string& archivo : *archivos) {
    const std::string ruta = wp::add_backslash(origen) + archivo;
    if (!ofs.file_exists(ruta)) {
      fallar_copia("Error: No se encontró el archivo " + ruta);
      return false;
    }
    try {
      ofs.copy_file(ruta, destino + archivo, true);
    } catch (const host::Error& e) {
      fallar_copia("No se pudo copiar el archivo " + ruta + " - " + e.what());
      return false;
    }
  }
  return true;
}

bool backup::fuera_del_backup(std::string_view tcarchivo) {
  // By the exact stem: a product table whose name merely ends in "ERRORES" is backed up.
  const std::string tabla = wp::upper(wp::stem(tcarchivo));
  return tabla == "ERRORES" || tabla == wp::upper(estructuras::tabla_recursos_nombre);
}

std::optional<std::vector<std::string>> backup::archivos_del_tipo(std::string_view tcextension,
                                                                  const std::string& tcorigen) {
  std::vector<host::DirEntry> entradas;
  try {
    entradas = ofs.list(tcorigen, "*." + std::string(tcextension));
  } catch (const host::Error&) {
    // A missing folder holds no files.
  }
  std::vector<std::string> archivos;
  for (const host::DirEntry& entrada : entradas)
    if (!entrada.is_folder) archivos.push_back(entrada.name);
  if (archivos.empty()) {
    const std::string mensaje =
        "No se encontraron archivos de tipo " + std::string(tcextension) + " en " + tcorigen;
    run_.dialogs.message_box(mensaje, ui::kIconInformation, "Información");
    registrar_error(ruta_log(), mensaje);
    return std::nullopt;
  }
  std::erase_if(archivos, [](const std::string& nombre) { return fuera_del_backup(nombre); });
  return archivos;
}

void backup::fallar_copia(const std::string& mensaje) {
  run_.dialogs.message_box(mensaje, ui::kIconStop, "Error");
  registrar_error(ruta_log(), mensaje);
}

int backup::por_cada_archivo(std::string_view tccarpeta,
                             const std::function<bool(const std::string&)>& accion) {
  const std::string carpeta = wp::add_backslash(tccarpeta);
  if (text::trim(tccarpeta).empty() || !ofs.folder_exists(carpeta)) return -1;
  int rechazados = 0;
  for (std::string_view patron : kPatronesArchivados)
    for (const host::DirEntry& archivo : ofs.list(carpeta, patron))
      if (!archivo.is_folder && !accion(carpeta + archivo.name)) ++rechazados;
  return rechazados;
}

int backup::encriptar_archivos_carpeta_temporal() {
  std::string rechazado;
  const int rechazados = por_cada_archivo(carpeta_temporal_backup, [&](const std::string& ruta) {
    const bool hecho = ocryp.encriptar_archivo(ruta);
    if (!hecho && rechazado.empty()) rechazado = ruta;
    return hecho;
  });
  if (rechazados < 0) return -1;
  if (rechazados == 0) return 1;
  fallar_copia("No se pudo encriptar el archivo " + rechazado);
  return 0;
}

int backup::desencriptar_archivos_carpeta_temporal(std::string_view tccarpeta) {
  const int rechazados = por_cada_archivo(
      tccarpeta, [&](const std::string& ruta) { return ocryp.desencriptar_archivo(ruta); });
  if (rechazados < 0) {
    run_.dialogs.message_box("Error: La carpeta '" + std::string(tccarpeta) + "' no existe.",
                             ui::kIconStop, "Error");
    return -1;
  }
  return rechazados == 0 ? 1 : 0;
}

std::string backup::comprimir_archivos_carpeta_temporal() {
  const host::DateTime ahora = run_.host.clock().now();
  archivobackup = "bkp_velmora_" + host::format_yyyymmdd(ahora) + host::format_hhmmss(ahora) + "_" +
                  cuit_para_nombre(run_.oconfig) + ".cab";
  const std::string carpeta = carpeta_temporal_backup;
  ozip.archivozip = carpeta + archivobackup;
  if (text::trim(carpeta).empty() || !ofs.folder_exists(carpeta)) {
    run_.dialogs.message_box("Error: La carpeta '" + carpeta + "' no existe.", ui::kIconStop,
                             "Error");
    return {};
  }
  // Each archive names this run's files only: earlier runs' work folders are gone.
  ozip.archivosincluir.clear();
  try {
    for (std::string_view patron : kPatronesArchivados) ozip.agregar(carpeta + std::string(patron));
    ozip.comprimir();
  } catch (const host::Error& e) {
    registrar_excepcion(e, "comprimir_archivos_carpeta_temporal");
    return {};
  }
  return ozip.archivozip;
}

void backup::borrar_carpeta(const std::string& carpeta) {
  try {
    if (!text::trim(carpeta).empty() && ofs.folder_exists(carpeta))
      ofs.remove_folder(carpeta, true);
  } catch (const host::Error& e) {
    registrar_excepcion(e, "limpiar_carpeta_temporal");
  }
}

void backup::limpiar_carpeta_temporal() {
  borrar_carpeta(carpeta_temporal_backup);
}

bool backup::respaldar_carpeta(std::string_view tccarpeta_sistema,
                               std::string_view tccarpeta_backup) {
  const std::string origen = wp::add_backslash(text::trim(tccarpeta_sistema));
  const std::string destino = wp::add_backslash(text::trim(tccarpeta_backup));
  for (const char* patron : {"*.DBF", "*.CDX", "*.EXE"}) {
    std::vector<host::DirEntry> archivos;
    try {
      archivos = ofs.list(origen, patron);
    } catch (const host::Error& e) {
      registrar_excepcion(e, "respaldar_carpeta");
      continue;
    }
    for (const host::DirEntry& archivo : archivos) {
      const std::string nombre = wp::upper(archivo.name);
      if (archivo.is_folder || nombre == std::string(estructuras::tabla_recursos_nombre) + ".DBF" ||
          nombre == std::string(estructuras::tabla_recursos_nombre) + ".CDX")
        continue;
      try {
        ofs.copy_file(origen + archivo.name, destino + nombre, true);
      } catch (const host::Error& e) {
        registrar_excepcion(e, "respaldar_carpeta");
      }
    }
  }
  return true;
}

}  // namespace velmora
