#pragma once
// The full backup service `backup`: the data folder's tables and the product's MySQL dump,
// each file enciphered, packed into one archive that goes to a folder or to the download
// server and is recorded in BACKUPS; the restore of such an archive; and a plain copy of a
// folder's tables and programs.
//
//   backup.cpp           creation, the backup's chain of steps, its checks and progress
//   backup_archivo.cpp   work folder, copies of one kind of file, cipher, archive, folder copy
//   backup_entrega.cpp   the archive's local copy, its delivery to a folder or the server
//   backup_restaurar.cpp the restore: the tables as one set, then the database
//   backup_registro.cpp  the register BACKUPS and the error log
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clases/cryp.h"
#include "clases/ftp.h"
#include "clases/zip.h"
#include "host/clock.h"

namespace host {
class FileSystem;
}

namespace velmora {

struct RunContext;
class app;
class mysql;

// What an owner form offers to receive the backup's progress: a status text and, for most
// reports, a percentage from 0 to 99.
class backup_form {
 public:
  virtual ~backup_form() = default;
  virtual void informar_estado(const std::string& texto, std::optional<int> porcentaje) = 0;
};

class backup {
 public:
  // Init: the file-system object, the compression wrapper, the FTP client (the download
  // account from the settings) and the cipher; host::Error when the cipher component is not
  // registered.
  explicit backup(RunContext& run);
  backup(const backup&) = delete;
  backup& operator=(const backup&) = delete;
  ~backup();

  // --- Properties, set by the caller before a backup ----------------------------------------
  host::FileSystem& ofs;
  std::string carpeta_destino_backup;
  std::string carpeta_temporal_backup;  // the last run's work folder
  zip ozip;
  ftp oftp;
  backup_form* oform = nullptr;  // not owned; none: progress goes nowhere
  std::string carpeta_backup_cliente_servidor;
  bool backupnube = false;  // deliver to the download server instead of the destination
  cryp ocryp;
  std::string archivobackup;  // file name of the last backup's archive
  std::string nota_backup;

  static constexpr std::string_view carpeta_servidor = "/ftp/upload/backups/";
  static constexpr std::string_view archivo_log = "backup_log.txt";
  static constexpr std::string_view archivo_dump = "backup.sql";
  // The name, in the data folder, of the restore's swap of the tables.
  static constexpr std::string_view reemplazo_restauracion = "~restauracion";

  // --- Operations for the caller ---------------------------------------------------------------
  // True when every step succeeded and the backup was registered. Errors of the settings, of
  // the free space of a drive or of the register reach the caller as host::Error.
  bool hacer_backup(std::optional<bool> lUploadBackup = std::nullopt);
  // True when the tables (and the database, when the archive holds its dump) were restored
  // and the restoration registered. The tables are replaced as one set only when every file
  // was deciphered and every table opens; the database only after them, and only through the
  // access object's verified restore. Every failure is shown with its reason.
  bool restaurar_backup(std::string_view tcRutaArchivoBackup);
  // Copies the folder's tables, their indexes and programs into an existing folder; every
  // failed copy is journaled and the copy goes on. Always true.
  bool respaldar_carpeta(std::string_view tccarpeta_sistema, std::string_view tccarpeta_backup);

  // --- Steps ---------------------------------------------------------------------------------
  // A new dated work folder with a trailing backslash, or the empty text.
  std::string crear_subcarpeta_temporal();
  bool backup_controles();
  // Bytes of the folder's .DBF, .FPT and .CDX files; -1 when the folder does not exist.
  long long obtener_tamanio_carpeta_datos(std::string_view tccarpeta);
  bool copiar_archivos_a_carpeta_temporal();
  bool copiar_archivos(std::string_view tcextension, std::string_view tcorigen,
                       std::string_view tcdestino);
  bool copiar_base_mysql();
  // 1 when every file was enciphered, 0 when one was refused, -1 when the work folder is
  // missing.
  int encriptar_archivos_carpeta_temporal();
  // The archive's full path, or the empty text.
  std::string comprimir_archivos_carpeta_temporal();
  bool copiar_archivos_comprimidos_a_destino();
  bool copiar_archivos_comprimidos_al_servidor();
  bool subir_archivo_al_servidor(std::string_view tcarchivo);
  void limpiar_carpeta_temporal();
  // Appends a row to BACKUPS; host::Error when the table cannot be written.
  void registrar_backup(const host::DateTime& tdinicio, std::string_view tcaccion = {},
                        std::string_view tcarchivo_restaurado = {});
  void registrar_error(std::string_view tclog, std::string_view tcmensaje);
  void informar_estado(const std::string& tctexto, std::optional<int> tnporcentaje = std::nullopt);
  // As encriptar_archivos_carpeta_temporal, for deciphering the files of a folder.
  int desencriptar_archivos_carpeta_temporal(std::string_view tccarpeta);

 private:
  // The run's application object and the product's MySQL access object; host::Error when
  // missing.
  app& oapp() const;
  mysql& omysql() const;
  // The destination trimmed, ended with a backslash and made when missing; false when it
  // is empty or cannot be made.
  bool preparar_carpeta_destino();
  // The archive's copy in the program's backup folder; a failure is shown and logged only.
  void copiar_a_carpeta_backup();
  // The archive to the download server or to the destination folder.
  bool entregar();
  // The error log's path in the current default folder.
  std::string ruta_log() const;
  // A failure shown in a stop box and written to the error log.
  void fallar_copia(const std::string& mensaje);
  // Writes a caught error to the error journal.
  void registrar_excepcion(const std::exception& error, std::string_view procedimiento);
  // Applies `accion` to the work folder's files of the four archived kinds; the count of
  // files it refused, -1 when the folder is missing.
  int por_cada_archivo(std::string_view carpeta,
                       const std::function<bool(const std::string&)>& accion);
  void borrar_carpeta(const std::string& carpeta);
  bool descomprimir_en(const std::string& archivo, const std::string& carpeta);
  // The error journal and the resource table, which no backup carries (by their file stem).
  static bool fuera_del_backup(std::string_view tcarchivo);
  // The names of a folder's files of one kind that a backup carries; nullopt, shown and
  // logged, when the folder has none of that kind.
  std::optional<std::vector<std::string>> archivos_del_tipo(std::string_view tcextension,
                                                            const std::string& tcorigen);
  // The restore's tables: every file staged beside the data folder's, each table opened there
  // with its index and memo, then the whole set swapped in; false, shown and logged, with the
  // data folder as it was.
  bool reemplazar_tablas(const std::string& carpeta);

  RunContext& run_;
};

}  // namespace velmora
