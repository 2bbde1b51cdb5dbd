// The register BACKUPS and the backup's error log.
#include <algorithm>
#include <cstdio>

#include "clases/app.h"
#include "clases/backup.h"
#include "clases/tabla_registro.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/text_log.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/environment.h"

namespace velmora {
namespace {

// Pads with zeros to ten digits: 42 gives "0000000042". The 24 bytes hold even the longest long
// long, with its sign and terminator.
std::string diez_digitos(long long n) {
  char texto[24];
  std::snprintf(texto, sizeof texto, "%010lld", n);
  return texto;
}

}  // namespace

// Adds one row to BACKUPS for a backup or, as restaurar_backup does with "RESTAURACION", for
// another action. An empty tcaccion counts as "BACKUP", and tcarchivo_restaurado is used only when
// the action is not a backup.
void backup::registrar_backup(const host::DateTime& tdinicio, std::string_view tcaccion,
                              std::string_view tcarchivo_restaurado) {
  const std::string accion = tcaccion.empty() ? std::string("BACKUP") : std::string(tcaccion);
  const bool es_backup = accion == "BACKUP";
  const std::string tipo = backupnube ? "NUBE" : "CARPETA";
  const std::string destino = backupnube ? std::string() : carpeta_destino_backup;
  const app& a = oapp();

  xbase::Session& session = run_.session();
  TablaIndexada backups(session, "BACKUPS", herramientas(run_).generar_alias());
  xbase::Table& tabla = *backups;
  // Held while the next number is read and its row written, so two machines never share one.
  if (!tabla.lock_file()) throw host::Error("File is in use by another user.", 108);
  // Declared after the table, so it is destroyed first and the lock is released while the table is
  // still open, also when a later step throws. The catch keeps an unlock failure from leaving the
  // destructor, which would end the program.
  struct Desbloqueo {
    xbase::Table& t;
    ~Desbloqueo() {
      try {
        t.unlock_all();
      } catch (...) {
      }
    }
  } desbloqueo{tabla};

  // The next ID is the highest number found plus one, not the row count plus one: with IDs 3 and 7
  // the new row gets "0000000008", and with no rows "0000000001".
  long long ultimo = 0;
  tabla.scan([&](const xbase::RecordView&) {
    ultimo = std::max<long long>(ultimo, text::val(tabla.get("ID").text()));
    return true;
  });

  const xbase::Structure& campos = tabla.structure();
  // Finds the column's definition by name, because the date values are built to suit the column
  // that takes them.
  auto campo = [&](std::string_view nombre) -> const xbase::Field& {
    return campos[campos.index_of(nombre)];
  };
  const host::DateTime ahora = run_.host.clock().now();
  std::vector<xbase::Assignment> fila = {
      {"ID", xbase::Value(diez_digitos(ultimo + 1))},
      {"FECHORAFIN", valor_columna::fechahora(campo("FECHORAFIN"), tdinicio)},
      {"FECHAHORA", valor_columna::fechahora(campo("FECHAHORA"), ahora)},
      {"ACCION", xbase::Value(accion)},
      {"NOTA", xbase::Value(nota_backup)},
      {"PCUSER", xbase::Value(a.pcuser)},
      {"PCNAME", xbase::Value(a.pcname)},
      {"USUARIO", xbase::Value(a.usuario)},
      {"PUESTO", xbase::Value(a.puesto)},
      {"FILENAME", xbase::Value(es_backup ? archivobackup : std::string(tcarchivo_restaurado))}};
  // TIPO and DESTINO are written for backups only; a row for another action does not set them. For
  // a cloud backup DESTINO is an empty text.
  if (es_backup) {
    fila.emplace_back("TIPO", xbase::Value(tipo));
    fila.emplace_back("DESTINO", xbase::Value(destino));
  }
  tabla.append(fila);
  // The flush comes before the lock goes at the end of the method, so the new ID is written out
  // before another machine can look for the highest one.
  tabla.flush();
}

// The log lies in the session's default folder, so its path follows any change of that folder.
std::string backup::ruta_log() const {
  return host::winpath::add_backslash(run_.session().default_folder()) + std::string(archivo_log);
}

// Writes one line made of the clock's time, " - " and the message. The time is laid out by the
// working xbase environment, so its form follows those settings. A failed write is shown in a
// message box and not thrown.
void backup::registrar_error(std::string_view tclog, std::string_view tcmensaje) {
  const host::DateTime t = run_.host.clock().now();
  const xbase::DateTime cuando =
      xbase::DateTime::from_parts({t.year, t.month, t.day}, t.hour, t.minute, t.second);
  const std::string linea = xbase::format_datetime(cuando, xbase::Environment::working()) + " - " +
                            std::string(tcmensaje);
  if (!host::append_line(ofs, tclog, linea))
    run_.dialogs.message_box("No se pudo escribir en el log de errores.", ui::kIconStop, "Error");
}

}  // namespace velmora
