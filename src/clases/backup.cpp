#include "clases/backup.h"

#include <algorithm>
#include <limits>

#include "clases/app.h"
#include "clases/errores.h"
#include "clases/mysql.h"
#include "clases/text.h"
#include "host/error.h"
#include "host/host.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

// The work folder goes when the run ends, also when an error leaves it for the caller.
class Limpieza {
 public:
  Limpieza(backup& b, bool activa) : backup_(b), activa_(activa) {}
  Limpieza(const Limpieza&) = delete;
  Limpieza& operator=(const Limpieza&) = delete;
  ~Limpieza() { ahora(); }
  void ahora() {
    if (activa_) backup_.limpiar_carpeta_temporal();
    activa_ = false;
  }

 private:
  backup& backup_;
  bool activa_;
};

long long libre(const host::FileSystem& files, const std::string& carpeta) {
  const std::uintmax_t bytes = files.free_space(carpeta);
  return static_cast<long long>(
      std::min<std::uintmax_t>(bytes, std::numeric_limits<long long>::max()));
}

// The setting that says the product keeps a MySQL database; reading it without a settings
// object or without the setting is an error for the caller.
bool usa_mysql(const std::optional<vacio>& oconfig) {
  if (!oconfig) throw host::Error("Variable 'OCONFIG' is not found.", 12);
  const xbase::Value* valor = oconfig->propiedad("mysql_habilitar");
  if (!valor) throw host::Error("Property MYSQL_HABILITAR is not found.", 1734);
  return valor->kind() == xbase::ValueKind::logical && valor->logical();
}

}  // namespace

backup::backup(RunContext& run)
    : ofs(run.host.files()), ozip(run), oftp(run), ocryp(run), run_(run) {}

backup::~backup() = default;

app& backup::oapp() const {
  if (!run_.oapp) throw host::Error("Variable 'OAPP' is not found.", 12);
  return *run_.oapp;
}

mysql& backup::omysql() const {
  if (!run_.omysql) throw host::Error("Variable 'OMYSQL' is not found.", 12);
  return *run_.omysql;
}

void backup::informar_estado(const std::string& tctexto, std::optional<int> tnporcentaje) {
  if (oform) oform->informar_estado(tctexto, tnporcentaje);
}

void backup::registrar_excepcion(const std::exception& error, std::string_view procedimiento) {
  error_capturado capturado;
  if (const auto* propio = dynamic_cast<const host::Error*>(&error))
    capturado.numero = propio->code();
  capturado.procedimiento = std::string(procedimiento);
  capturado.mensaje = error.what();
  errores(run_).registrarerror_try(capturado, "backup");
}

bool backup::hacer_backup(std::optional<bool> lUploadBackup) {
  const host::DateTime inicio = run_.host.clock().now();
  bool seguir = true;

  if (lUploadBackup.value_or(false)) backupnube = true;
  carpeta_backup_cliente_servidor.clear();

  if (!preparar_carpeta_destino()) {
    run_.dialogs.message_box(
        "No existe la carpeta de destino del backup : " + carpeta_destino_backup,
        ui::kIconExclamation, "Error");
    seguir = false;
  }

  bool hay_carpeta = false;
  if (seguir) {
    carpeta_temporal_backup = crear_subcarpeta_temporal();
    hay_carpeta = !carpeta_temporal_backup.empty();
    informar_estado("Creando carpeta temporal", 5);
  }
  Limpieza limpieza(*this, hay_carpeta);

  if (seguir) {
    seguir = backup_controles();
    informar_estado("Realizando controles", 10);
  }

  if (seguir) {
    informar_estado("Copiando archivos a la carpeta temporal", 15);
    // A restore cut off while it swapped the tables is finished or undone before they are read.
    host::FileReplacement::recover(
        ofs, wp::add_backslash(oapp().carpeta_datos_sistema) + std::string(reemplazo_restauracion));
    seguir = copiar_archivos_a_carpeta_temporal();
    informar_estado("Copiados los archivos a la carpeta temporal", 20);
  }

  // A backup that should hold the database and does not is no backup.
  if (seguir && hay_carpeta && usa_mysql(run_.oconfig)) {
    seguir = copiar_base_mysql();
  }

  if (seguir) {
    informar_estado("Preparando archivos de la carpeta temporal", 25);
    // A file left in the clear would travel unprotected and could not be restored.
    seguir = encriptar_archivos_carpeta_temporal() != 0;
    informar_estado("", 50);
  }

  if (seguir) {
    informar_estado("Comprimiendo archivos de la carpeta temporal", 25);
    comprimir_archivos_carpeta_temporal();
    informar_estado("", 50);
  }

  if (seguir) copiar_a_carpeta_backup();
  if (seguir) seguir = entregar();

  limpieza.ahora();

  if (seguir) {
    registrar_backup(inicio, "BACKUP");
    informar_estado("El backup ha finalizado", 99);
  }
  return seguir;
}

bool backup::preparar_carpeta_destino() {
  carpeta_destino_backup = text::trim(carpeta_destino_backup);
  if (carpeta_destino_backup.empty()) return false;
  carpeta_destino_backup = wp::add_backslash(carpeta_destino_backup);
  try {
    if (!ofs.folder_exists(carpeta_destino_backup)) ofs.make_folders(carpeta_destino_backup);
    return ofs.folder_exists(carpeta_destino_backup);
  } catch (const host::Error&) {
    return false;
  }
}

bool backup::backup_controles() {
  if (carpeta_destino_backup.empty()) {
    informar_estado("No ha seleccionado la carpeta de destino del backup");
    return false;
  }
  if (carpeta_temporal_backup.empty()) {
    informar_estado("No se creo la carpeta temporal del backup");
    return false;
  }
  if (!ofs.folder_exists(carpeta_temporal_backup)) {
    informar_estado("No se encuentra la carpeta temporal del backup");
    return false;
  }
  const long long tamanio = obtener_tamanio_carpeta_datos(oapp().carpeta_datos_sistema);
  if (tamanio > libre(ofs, carpeta_temporal_backup)) {
    run_.dialogs.message_box("No hay suficiente espacio disponible en la unidad temporal",
                             ui::kIconStop, "Error");
    return false;
  }
  if (tamanio > libre(ofs, carpeta_destino_backup)) {
    run_.dialogs.message_box("No hay suficiente espacio disponible en la unidad de destino",
                             ui::kIconStop, "Error");
    return false;
  }
  return true;
}

long long backup::obtener_tamanio_carpeta_datos(std::string_view tccarpeta) {
  const std::string carpeta(tccarpeta);
  if (!ofs.folder_exists(carpeta)) {
    run_.dialogs.message_box("Error: La carpeta '" + carpeta + "' no existe.", ui::kIconStop,
                             "Error");
    return -1;
  }
  long long total = 0;
  for (const char* patron : {"*.DBF", "*.FPT", "*.CDX"})
    for (const host::DirEntry& entrada : ofs.list(carpeta, patron))
      if (!entrada.is_folder) total += static_cast<long long>(entrada.size);
  return total;
}

bool backup::copiar_base_mysql() {
  try {
    mysql& db = omysql();
    if (!db.backup(carpeta_temporal_backup).empty()) return true;
    // The access object has shown its own box when its programs are missing.
    if (db.error_hubo) run_.dialogs.message_box(db.error_mensaje, ui::kIconStop, "Error");
  } catch (const host::Error& e) {
    registrar_excepcion(e, "copiar_base_mysql");
    run_.dialogs.message_box(e.what(), ui::kIconStop, "Error");
  }
  return false;
}

}  // namespace velmora
