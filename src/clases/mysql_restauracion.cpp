#include "clases/mysql_restauracion.h"

#include <algorithm>

#include "clases/app.h"
#include "clases/mysql_batch.h"
#include "host/batch/shell.h"
#include "host/codepage.h"
#include "host/error.h"
#include "host/file_part.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora::mysql_restauracion {
namespace {

constexpr std::string_view kBlancos = " \t\r\n\f\v";
constexpr std::size_t kTrozo = 64 * 1024;
constexpr std::size_t kCabecera = 1024;
// The dump program's own lines: its title opens the file, its completion line ends it.
constexpr std::string_view kTitulos[] = {"-- MySQL dump", "-- MariaDB dump"};
constexpr std::string_view kCompletado = "-- Dump completed";

Resultado fallo(std::string error) {
  return {false, std::move(error)};
}

std::string_view sin_blancos_al_inicio(std::string_view texto) {
  const auto primero = texto.find_first_not_of(kBlancos);
  return primero == std::string_view::npos ? std::string_view() : texto.substr(primero);
}

// The last line of a text that is not blank.
std::string_view ultima_linea(std::string_view texto) {
  const auto fin = texto.find_last_not_of(kBlancos);
  if (fin == std::string_view::npos) return {};
  const auto salto = texto.rfind('\n', fin);
  const auto inicio = salto == std::string_view::npos ? 0 : salto + 1;
  return texto.substr(inicio, fin + 1 - inicio);
}

// Whether the dump program wrote the text: its title stands on one of the first lines (newer
// programs put a comment line before it).
bool del_programa(std::string_view cabecera) {
  for (std::size_t inicio = 0; inicio < cabecera.size();) {
    const std::string_view linea = sin_blancos_al_inicio(cabecera.substr(inicio));
    if (std::any_of(std::begin(kTitulos), std::end(kTitulos),
                    [&](std::string_view t) { return linea.starts_with(t); }))
      return true;
    const auto salto = cabecera.find('\n', inicio);
    if (salto == std::string_view::npos) break;
    inicio = salto + 1;
  }
  return false;
}

// What the copy step found.
enum class Copia { hecha, sin_base, sin_acceso, fallida };

// The files of one restore beside its batch files: the copy of the database and the answer
// whether it existed. The copy goes unless it is all that is left of the database.
struct Archivos {
  Archivos(const host::FileSystem& files, const std::string& base)
      : files(files),
        copia(base + "_copia.sql"),
        consulta(base + "_copia.txt"),
        batch_copia(base + "_copia.bat"),
        batch_carga(base + ".bat"),
        batch_vuelta(base + "_vuelta.bat"),
        opciones(base + ".cnf") {}
  Archivos(const Archivos&) = delete;
  Archivos& operator=(const Archivos&) = delete;
  ~Archivos() {
    if (!conservar_copia) quitar(copia);
    quitar(consulta);
  }
  void quitar(const std::string& ruta) const {
    try {
      if (files.file_exists(ruta)) files.remove_file(ruta);
    } catch (const host::Error&) {
    }
  }

  const host::FileSystem& files;
  const std::string copia, consulta, batch_copia, batch_carga, batch_vuelta, opciones;
  bool conservar_copia = false;
};

// Runs one batch text written under `ruta`, removed when the batch has ended.
int correr(RunContext& run, mysql_batch::RunFiles& temporales, const std::string& ruta,
           const std::string& texto) {
  temporales.write(ruta, host::cp1252::from_utf8(texto));
  return ejecutar_batch(run, ruta);
}

Copia copiar(RunContext& run, mysql_batch::RunFiles& temporales, const Archivos& rutas,
             const mysql_batch::DumpLines& copia) {
  const int estado =
      correr(run, temporales, rutas.batch_copia, mysql_batch::safety_dump(copia, rutas.consulta));
  if (estado != 0 && estado != 2) return Copia::sin_acceso;
  const host::FileSystem& files = run.host.files();
  const std::string respuesta =
      files.file_exists(rutas.consulta) ? files.read_file(rutas.consulta) : "";
  if (sin_blancos_al_inicio(respuesta).starts_with("0")) return Copia::sin_base;
  if (estado != 0 || !files.file_exists(rutas.copia) || files.file_size(rutas.copia) == 0)
    return Copia::fallida;
  return Copia::hecha;
}

}  // namespace

bool tiene_contenido(const host::FileSystem& files, std::string_view dump) {
  for (std::uintmax_t desde = 0;; desde += kTrozo) {
    const std::string trozo = host::read_part(files, dump, desde, kTrozo);
    if (trozo.empty()) return false;
    if (trozo.find_first_not_of(kBlancos) != std::string::npos) return true;
  }
}

bool completo(const host::FileSystem& files, std::string_view dump) {
  if (!del_programa(host::read_part(files, dump, 0, kCabecera))) return true;
  const std::uintmax_t tamanio = files.file_size(dump);
  const std::size_t cola = 4096;
  const std::string final = host::read_part(files, dump, tamanio > cola ? tamanio - cola : 0, cola);
  return ultima_linea(final).starts_with(kCompletado);
}

int ejecutar_batch(RunContext& run, const std::string& batch) {
  const host::batch::Shell shell(run.host);
  const host::ProcessResult corrida =
      shell.run_polled("cmd.exe /C \"" + batch + "\"", [&run] { run.dialogs.pump(); });
  if (!corrida.started || corrida.timed_out) return -1;
  return corrida.exit_code;
}

Resultado restaurar(RunContext& run, const Cuenta& cuenta, std::string_view dump) {
  const host::FileSystem& files = run.host.files();
  const std::string archivo(dump);
  const std::string base = cuenta.basedatos;
  try {
    if (!completo(files, archivo))
      return fallo("el archivo de respaldo " + archivo +
                   " está incompleto: no termina con la línea final del programa de respaldo; "
                   "no se modificó la base de datos");
    if (!run.oapp) throw host::Error("Variable 'OAPP' is not found.", 12);
    const std::string temporal = host::winpath::add_backslash(run.oapp->carpeta_temporal);
    if (!files.folder_exists(temporal)) files.make_folders(temporal);

    Archivos rutas(files, temporal + "restore_" + run.host.names().next());
    const mysql_batch::DumpLines carga{cuenta.programas, rutas.opciones, base, archivo};
    const mysql_batch::DumpLines copia{cuenta.programas, rutas.opciones, base, rutas.copia};
    if (!mysql_batch::fits_batch_line(carga) || !mysql_batch::fits_batch_line(copia) ||
        !mysql_batch::fits_batch_line(rutas.consulta))
      return fallo(std::string(nombre_no_valido));
    mysql_batch::RunFiles temporales(files);
    temporales.write_options(rutas.opciones, cuenta.usuario, cuenta.clave);

    const Copia hecha = copiar(run, temporales, rutas, copia);
    if (hecha == Copia::sin_acceso)
      return fallo("no se pudo acceder a la base de datos " + base +
                   " para copiarla antes de restaurar; no se modificó la base de datos");
    if (hecha == Copia::fallida)
      return fallo("no se pudo copiar la base de datos " + base +
                   " antes de restaurar; no se modificó la base de datos");

    // From here the database may be dropped: until it holds the dump or what it held, the
    // copy is all there is of it.
    rutas.conservar_copia = hecha == Copia::hecha;
    int estado = -1;
    try {
      estado = correr(run, temporales, rutas.batch_carga, mysql_batch::restore(carga));
    } catch (const host::Error&) {
    }
    if (estado == 0) {
      rutas.conservar_copia = false;
      return {true, {}};
    }
    const std::string no_cargo = "no se pudo cargar " + archivo + " en la base de datos " + base;
    try {
      const std::string vuelta =
          hecha == Copia::hecha ? mysql_batch::restore(copia) : mysql_batch::drop(copia);
      if (correr(run, temporales, rutas.batch_vuelta, vuelta) == 0) {
        rutas.conservar_copia = false;
        return fallo(no_cargo + "; la base de datos quedó como estaba");
      }
    } catch (const host::Error&) {
    }
    if (!rutas.conservar_copia)
      return fallo(no_cargo + " y no se pudo quitar la base de datos que la carga creó");
    return fallo(no_cargo + " ni volver a cargar la base de datos anterior; su copia quedó en " +
                 rutas.copia);
  } catch (const host::Error& error) {
    return fallo(error.what());
  }
}

}  // namespace velmora::mysql_restauracion
