// The restore of a backup archive into the data folder and the database.
#include "clases/app.h"
#include "clases/backup.h"
#include "clases/mysql.h"
#include "clases/text.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {

bool backup::descomprimir_en(const std::string& archivo, const std::string& carpeta) {
  ozip.archivozip = archivo;
  ozip.directoriodestino = carpeta;
  try {
    return ozip.descomprimir() > 0;
  } catch (const host::Error& e) {
    registrar_excepcion(e, "restaurar_backup");
    run_.dialogs.message_box(e.what(), ui::kIconStop, "Error");
    return false;
  }
}

bool backup::restaurar_backup(std::string_view tcRutaArchivoBackup) {
  const host::DateTime inicio = run_.host.clock().now();
  const std::string archivo = text::trim(tcRutaArchivoBackup);

  const std::string carpeta = crear_subcarpeta_temporal();
  informar_estado("Creando carpeta temporal", 5);
  if (carpeta.empty()) return false;

  bool restaurado = false;
  bool legible = descomprimir_en(archivo, carpeta);
  informar_estado("Preparando los datos del backup ...", 25);

  // A file that cannot be deciphered would replace a live table with unreadable bytes: then
  // nothing is replaced.
  if (legible && desencriptar_archivos_carpeta_temporal(carpeta) != 1) {
    legible = false;
    run_.dialogs.message_box("No se pudieron descifrar los archivos del backup " + archivo +
                                 "; no se restauró ningún dato",
                             ui::kIconStop, "Error");
  }
  informar_estado("Estamos copiando la informacion al sistema", 60);

  if (legible) {
    const std::string datos = oapp().carpeta_datos_sistema;
    bool tablas = true;
    for (const char* tipo : {"DBF", "CDX", "FPT"})
      tablas = copiar_archivos(tipo, carpeta, datos) && tablas;

    const std::string dump = carpeta + std::string(archivo_dump);
    const bool con_dump = ofs.file_exists(dump);
    bool base = false;
    try {
      // Without a dump the access object refuses with its own message and leaves the database.
      base = omysql().restaurar_backup(dump);
    } catch (const host::Error& e) {
      registrar_excepcion(e, "restaurar_backup");
      run_.dialogs.message_box(e.what(), ui::kIconStop, "Error");
    }
    restaurado = tablas && (base || !con_dump);
  }
  informar_estado("Fin de la transferencia de datos", 90);

  borrar_carpeta(carpeta);
  informar_estado("Limpiando las carpetas temporales", 95);

  if (restaurado) {
    registrar_backup(inicio, "RESTAURACION", archivo);
    informar_estado("Fin de la restauracion ", 99);
  }
  return restaurado;
}

}  // namespace velmora
