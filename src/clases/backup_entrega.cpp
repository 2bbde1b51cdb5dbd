// Delivery of the backup's archive: to the destination folder or to the download server.
#include "clases/backup.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {

bool backup::copiar_archivos_comprimidos_a_destino() {
  return copiar_archivos("CAB", carpeta_temporal_backup, carpeta_destino_backup);
}

bool backup::copiar_archivos_comprimidos_al_servidor() {
  const std::string archivo = carpeta_temporal_backup + archivobackup;
  if (archivobackup.empty() || !ofs.file_exists(archivo)) {
    run_.dialogs.message_box("No se encuentra el backup", ui::kIconExclamation, "Atención");
    return false;
  }
  return subir_archivo_al_servidor(archivo);
}

bool backup::subir_archivo_al_servidor(std::string_view tcarchivo) {
  return oftp.subir_archivo(tcarchivo, carpeta_servidor);
}

}  // namespace velmora
