// Delivery of the backup's archive: its copy in the program's backup folder, then the
// destination folder or the download server.
#include "clases/app.h"
#include "clases/backup.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {

// The third argument lets the copy replace an archive of the same name already in the backup
// folder. A host::Error ends here: fallar_copia gets the path and the reason, and nothing is
// returned.
void backup::copiar_a_carpeta_backup() {
  const std::string archivo = carpeta_temporal_backup + archivobackup;
  try {
    ofs.copy_file(archivo, host::winpath::add_backslash(oapp().carpeta_backup) + archivobackup,
                  true);
  } catch (const host::Error& e) {
    fallar_copia("No se pudo copiar el archivo " + archivo + " - " + e.what());
  }
}

// Progress goes from 60 to 90 whether or not the delivery worked, so only the returned value tells
// the outcome.
bool backup::entregar() {
  bool entregado = false;
  if (backupnube) {
    informar_estado("Copiando archivos a la nube", 60);
    entregado = copiar_archivos_comprimidos_al_servidor();
    informar_estado("Copiando archivos a la nube", 90);
  } else {
    informar_estado("Copiando archivos a la carpeta destino", 60);
    entregado = copiar_archivos_comprimidos_a_destino();
    informar_estado("Copiando archivos a la carpeta destino", 90);
  }
  return entregado;
}

// Selects by type, so what goes to the destination is the CAB files of the temporary folder, not
// archivobackup by name.
bool backup::copiar_archivos_comprimidos_a_destino() {
  return copiar_archivos("CAB", carpeta_temporal_backup, carpeta_destino_backup);
}

bool backup::copiar_archivos_comprimidos_al_servidor() {
  const std::string archivo = carpeta_temporal_backup + archivobackup;
  // The name is tested first because with an empty one the path would be just the temporary
  // folder.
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
