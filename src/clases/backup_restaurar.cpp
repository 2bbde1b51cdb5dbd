// The restore of a backup archive into the data folder and the database.
#include <algorithm>

#include "clases/app.h"
#include "clases/backup.h"
#include "clases/mysql.h"
#include "clases/tabla_registro.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {

namespace wp = host::winpath;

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

bool backup::reemplazar_tablas(const std::string& carpeta) {
  const std::string datos = wp::add_backslash(oapp().carpeta_datos_sistema);
  std::vector<std::string> nombres;
  for (const char* tipo : {"DBF", "CDX", "FPT"}) {
    const auto archivos = archivos_del_tipo(tipo, carpeta);
    if (!archivos) return false;
    nombres.insert(nombres.end(), archivos->begin(), archivos->end());
  }
  const auto en_el_backup = [&](const std::string& nombre) {
    return std::any_of(nombres.begin(), nombres.end(),
                       [&](const std::string& n) { return wp::iequals(n, nombre); });
  };
  const std::string fallo = "; no se restauró ningún dato";
  try {
    host::FileReplacement reemplazo(ofs, datos + std::string(reemplazo_restauracion));
    std::vector<std::string> tablas;
    for (const std::string& nombre : nombres) {
      const std::string nuevo = reemplazo.stage(datos + nombre);
      try {
        ofs.copy_file(carpeta + nombre, nuevo, true);
      } catch (const host::Error& e) {
        fallar_copia("No se pudo copiar el archivo " + carpeta + nombre + " - " + e.what() + fallo);
        return false;
      }
      if (wp::iequals(wp::extension(nombre), "DBF")) tablas.push_back(nuevo);
    }
    for (const std::string& tabla : tablas) {
      // An index or memo file of the live table that the backup's table lacks would not
      // match it: it goes with the swap.
      for (const char* tipo : {".CDX", ".FPT"}) {
        const std::string pareja = wp::stem(tabla) + tipo;
        if (!en_el_backup(pareja) && ofs.file_exists(datos + pareja))
          reemplazo.stage_removal(datos + pareja);
      }
      try {
        TablaIndexada abierta(run_.session(), tabla, herramientas(run_).generar_alias(), true);
      } catch (const std::exception& e) {
        fallar_copia("No se puede abrir la tabla " + tabla + " del backup - " + e.what() + fallo);
        return false;
      }
    }
    reemplazo.commit();
  } catch (const host::Error& e) {
    fallar_copia("No se pudieron reemplazar las tablas de " + datos + " - " + e.what() + fallo);
    return false;
  }
  return true;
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

  // The database follows the tables only once they are in: a failed table step leaves both.
  if (legible && reemplazar_tablas(carpeta)) {
    const std::string dump = carpeta + std::string(archivo_dump);
    const bool con_dump = ofs.file_exists(dump);
    bool base = false;
    try {
      // Without a dump the access object refuses with its own message and leaves the database;
      // a failed load it shows itself, with the database as it was.
      base = omysql().restaurar_backup(dump);
    } catch (const host::Error& e) {
      registrar_excepcion(e, "restaurar_backup");
      run_.dialogs.message_box(e.what(), ui::kIconStop, "Error");
    }
    restaurado = base || !con_dump;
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
