#include "clases/zip.h"

#include <chrono>

#include "clases/library_file.h"
#include "clases/text.h"
#include "clases/zip_archive.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

std::vector<std::string> entries(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    auto bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    std::string entry = text::trim(std::string_view(list).substr(start, bar - start));
    if (!entry.empty()) out.push_back(std::move(entry));
    start = bar + 1;
  }
  return out;
}

// [zip] max_extracted_bytes and max_expansion_ratio of the tool's settings, else the defaults.
zip_archive::ExtractionLimits extraction_limits(const host::Settings& settings) {
  zip_archive::ExtractionLimits limits;
  if (auto v = settings.integer("zip.max_extracted_bytes"); v && *v > 0)
    limits.max_bytes = static_cast<std::uint64_t>(*v);
  if (auto v = settings.integer("zip.max_expansion_ratio"); v && *v > 0)
    limits.max_ratio = static_cast<std::uint64_t>(*v);
  return limits;
}

void append_entry(std::string& list, const std::string& entry) {
  if (!list.empty()) list += '|';
  list += entry;
}

}  // namespace

namespace zip_clamps {
int flag(int value) {
  return value > 1 ? 1 : value;
}
int level(int compresion) {
  return compresion < 0 || compresion > 3 ? 2 : compresion;
}
int structure(int guardar) {
  return guardar < 0 ? 0 : (guardar > 2 ? 2 : guardar);
}
int overwrite(int sobrescribir) {
  return sobrescribir < 10 ? 10 : (sobrescribir > 12 ? 12 : sobrescribir);
}
}  // namespace zip_clamps

void zip::agregar(std::string_view tcArchivo, std::string_view tcOpcion) {
  std::string path = host::winpath::upper(text::trim(tcArchivo));
  std::string option = host::winpath::upper(text::trim(tcOpcion));
  // Whole entries are compared, so "C:\D\A.DB" is not taken for "C:\D\A.DBF".
  for (const auto& entry : entries(archivosincluir)) {
    if (entry == path) {
      run_.dialogs.message_box("El archivo " + path + " Ya se ha agregado con anterioridad",
                               ui::kIconExclamation, "Archivo", std::chrono::milliseconds(3200));
      return;
    }
  }
  append_entry(option == "-" ? archivosexcluir : archivosincluir, path);
}

int zip::comprimir() {
  if (archivozip.empty()) {
    run_.dialogs.message_box("No ha definido el archivo zip de destino", ui::kIconExclamation,
                             "Zip destino");
    return 0;
  }
  if (archivosincluir.empty()) {
    run_.dialogs.message_box("No ha incluido archivos para comprimir", ui::kIconExclamation,
                             "Archivos a incluir");
    return 0;
  }
  if (!find_library_file(run_, libreria_compresion)) {
    run_.dialogs.message_box("No se ha encontrado el archivo aZip32.dll", ui::kIconStop,
                             "Falta archivo");
    return 0;
  }
  const auto& files = run_.host.files();
  zip_archive::PackOptions options;
  for (const auto& entry : entries(archivosincluir))
    options.include.push_back(files.absolute(entry));
  options.exclude = entries(archivosexcluir);
  options.recurse = subdirectorios;
  options.folder_entries = entrardirectorio;
  options.empty_folder_entries = entrardirectoriovacio;
  options.hidden = zip_clamps::flag(incluirarchivosocultos) == 1;
  options.read_only = zip_clamps::flag(incluirarchivossololectura) == 1;
  options.level = zip_clamps::level(compresion);
  options.structure = zip_clamps::structure(guardarestructura);
  options.password = contraseña;
  options.comment = comentario;
  return zip_archive::pack(files, files.absolute(archivozip), options);
}

int zip::descomprimir() {
  const auto& files = run_.host.files();
  if (archivozip.empty() || !files.file_exists(archivozip)) {
    run_.dialogs.message_box("No ha definido el archivo zip de origen o no exite",
                             ui::kIconExclamation, "Zip origen");
    return 0;
  }
  if (!find_library_file(run_, libreria_extraccion)) {
    run_.dialogs.message_box("No se ha encontrado el archivo aUnZip32.dll", ui::kIconStop,
                             "Falta archivo");
    return 0;
  }
  restaurarestructura = crear_carpeta_descomprimir ? 1 : 0;
  zip_archive::UnpackOptions options;
  options.destination = files.absolute(text::trim(directoriodestino));
  options.restore_structure = restaurarestructura == 1;
  options.include = archivosextraer.empty() ? std::string("*.*") : archivosextraer;
  options.overwrite = zip_clamps::overwrite(sobrescribir);
  options.password = contraseña;
  options.limits = extraction_limits(run_.settings);
  options.confirm_overwrite = [this](const std::string& path) {
    return run_.dialogs.message_box("¿Reemplazar el archivo " + path + "?", ui::kAskYesNo,
                                    "Archivo") == ui::kYes;
  };
  return zip_archive::unpack(files, files.absolute(archivozip), options);
}

}  // namespace velmora
