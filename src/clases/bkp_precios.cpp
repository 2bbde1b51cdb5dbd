/*
 * Makes archives of the price tables and puts a recorded one back over the live files. A snapshot
 * goes from the live folder to tmp1, is packed there, unpacked and opened in tmp2, and only then
 * stored under its dated name and recorded. A roll-back finds the archive's name by its ID,
 * unpacks it in tmp1 and swaps the files in as one set. Both share the error state: once
 * `hubo_error` is set, the later steps and the register methods do nothing, so a failed run writes
 * no register row.
 */
#include "clases/bkp_precios.h"

#include "clases/tabla_registro.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

// The two alias lists below run parallel to this one: probar_tablas opens table i under alias i,
// so a change of order or length here must be made in all three.
constexpr std::array<std::string_view, 4> kTablas = {"articulos", "artialter", "precios",
                                                     "listasdeprecios"};
constexpr std::array<std::string_view, 4> kAliasVerificacion = {"TMP_ARTI", "TMP_ARTIALTER",
                                                                "TMP_PRECIOS", "TMP_LISTAS"};
constexpr std::array<std::string_view, 4> kAliasRestauracion = {
    "arti0001_bkp", "artialter0001_bkp", "precios0001_bkp", "listas0001_bkp"};

constexpr std::string_view kCarpetaCopias = "bkp_precios\\";
// The name, in the data folder, of the roll-back's swap of the live tables.

// Which failures of a step go to the error journal, and through which of its two entries.
enum class Journal { no, registrarerror_try };

// A work folder removed when the step that made it ends, however it ends.
class CarpetaDeTrabajo {
 public:
  // Keeps a reference to the file system, which must outlive this object, and takes over the path.
  // An empty path is allowed and means there is nothing to remove.
  CarpetaDeTrabajo(const host::FileSystem& files, std::string carpeta)
      : files_(files), carpeta_(std::move(carpeta)) {}
  // Copying is barred because each copy would remove the same folder when it ended.
  CarpetaDeTrabajo(const CarpetaDeTrabajo&) = delete;
  CarpetaDeTrabajo& operator=(const CarpetaDeTrabajo&) = delete;
  // A removal that fails here is dropped, since an exception leaving a destructor would end the
  // program. Code that needs to know of the failure calls ahora() first.
  ~CarpetaDeTrabajo() {
    try {
      ahora();
    } catch (const host::Error&) {
    }
  }
  // Removes the folder with its contents and forgets the path, so a second call or the destructor
  // does nothing more. If the removal throws, the path is still set and the destructor tries once
  // more.
  void ahora() {
    if (!carpeta_.empty() && files_.folder_exists(carpeta_)) files_.remove_folder(carpeta_, true);
    carpeta_.clear();
  }

 private:
  const host::FileSystem& files_;
  std::string carpeta_;
};

// The number is filled only for a host::Error; for other exceptions it keeps its default and just
// the message is carried over.
error_capturado capturado(const std::exception& error) {
  error_capturado out;
  if (const auto* propio = dynamic_cast<const host::Error*>(&error)) out.numero = propio->code();
  out.mensaje = error.what();
  return out;
}

}  // namespace

bkp_precios::bkp_precios(RunContext& run) : oerror(run), run_(run) {
  ozip.emplace(run_);
}

void bkp_precios::reiniciar_error() {
  hubo_error = false;
  error_mensaje.clear();
  error_objeto.reset();
}

// Sets only the flag and the text; writing to the journal is left to the caller. A later failure
// replaces the text of an earlier one.
void bkp_precios::fallar(std::string mensaje) {
  hubo_error = true;
  error_mensaje = std::move(mensaje);
}

// Reads a setting whose name contains the workstation: with pcpuesto "001" it is
// "puesto_001_carpeta_sistema". A missing configuration, a missing property, a value that is not
// text and a blank one each throw, so callers never build paths on an empty folder.
std::string bkp_precios::carpeta_datos() const {
  const std::string nombre = "puesto_" + run_.pcpuesto + "_carpeta_sistema";
  if (!run_.oconfig) throw host::Error("Variable 'OCONFIG' is not found.", 12);
  const xbase::Value* valor = run_.oconfig->propiedad(nombre);
  if (!valor) throw host::Error("Property " + wp::upper(nombre) + " is not found.", 1734);
  if (valor->kind() != xbase::ValueKind::text) throw host::Error("Data type mismatch.", 107);
  const std::string carpeta = text::trim(valor->text());
  if (carpeta.empty()) throw host::Error("Property " + wp::upper(nombre) + " is empty.", 1734);
  return wp::add_backslash(carpeta);
}

// Removes the files directly in the folder and leaves subfolders alone. The path must end in a
// backslash, because the names are appended to it as they are.
void bkp_precios::vaciar(const std::string& carpeta) const {
  const host::FileSystem& files = run_.host.files();
  for (const host::DirEntry& entrada : files.list(carpeta))
    if (!entrada.is_folder) files.remove_file(carpeta + entrada.name);
}

// Overwrites what is there. An exception from one copy stops the loop with the earlier files
// already copied, which is why it is used only towards a work folder.
void bkp_precios::copiar_archivos(const std::string& origen, const std::string& destino) {
  for (std::string_view archivo : archivos)
    run_.host.files().copy_file(origen + std::string(archivo), destino + std::string(archivo),
                                true);
}

// Sets both properties of the shared ozip before unpacking, so it relies on ozip holding an
// object; backup and restaurar each create a fresh one first.
void bkp_precios::extraer(const std::string& archivo, const std::string& carpeta) {
  ozip->archivozip = archivo;
  ozip->directoriodestino = carpeta;
  ozip->descomprimir();
}

// The proof is the opening itself: the first table that fails throws and the rest are not tried.
// Each table lives for one turn of the loop, so none is still open when the caller goes on to
// copy, swap or remove the files.
void bkp_precios::probar_tablas(const std::string& carpeta,
                                const std::array<std::string_view, 4>& alias) {
  xbase::Session& session = run_.session();
  for (std::size_t i = 0; i < kTablas.size(); ++i) {
    TablaIndexada tabla(session, carpeta + std::string(kTablas[i]) + ".dbf", std::string(alias[i]),
                        true);
  }
}

// Runs the snapshot as a chain of steps that stops at the first failure. The clock is read once,
// so the archive's name and the FECHAHORA of its row come from the same moment.
bool bkp_precios::backup(std::optional<std::string> tcmotivo) {
  reiniciar_error();
  const host::DateTime inicio = run_.host.clock().now();
  const std::string nombre = host::format_yyyymmdd(inicio) + host::format_hhmmss(inicio) + ".zip";
  ozip.emplace(run_);
  const host::FileSystem& files = run_.host.files();

  // Each step runs while no error is set; its failure sets the text and, where said,
  // journals the error.
  auto paso = [&](std::string_view prefijo, Journal journal, auto&& cuerpo) {
    // This test is what makes the chain stop: after one failure the remaining calls return at once
    // and the first message stands.
    if (hubo_error) return;
    try {
      cuerpo();
    } catch (const std::exception& e) {
      fallar(std::string(prefijo) + e.what());
      if (journal == Journal::registrarerror_try) oerror.registrarerror_try(capturado(e));
    }
  };

  // Declared outside the steps because later ones and the clean-up use them. If the data folder
  // cannot be determined they stay empty, and CarpetaDeTrabajo ignores empty paths.
  std::string datos, copias, tmp1, tmp2;
  paso("Error al crear carpetas temporales", Journal::registrarerror_try, [&] {
    datos = carpeta_datos();
    copias = datos + std::string(kCarpetaCopias);
    tmp1 = copias + "tmp1\\";
    tmp2 = copias + "tmp2\\";
    for (const std::string& carpeta : {copias, tmp1, tmp2})
      if (!files.folder_exists(carpeta)) files.make_folders(carpeta);
    // What an interrupted snapshot left must not pass for this one's files.
    vaciar(tmp1);
    // Files left in tmp2 could otherwise satisfy the opening test in place of ones the new archive
    // lacks.
    vaciar(tmp2);
  });
  paso("Error al copiar los archivos a la carpeta temporal ", Journal::registrarerror_try, [&] {
    // A roll-back cut off while it swapped the tables is finished or undone before they are read.
    host::FileReplacement::recover(files, datos + std::string(reemplazo_tablas));
    // Packing works on this copy, so the live files are read only during the copying.
    copiar_archivos(datos, tmp1);
  });
  paso("Error al comprimir los archivos de la carpeta temporal ", Journal::registrarerror_try, [&] {
    ozip->archivozip = tmp1 + std::string(archivo_trabajo);
    for (std::string_view archivo : archivos) ozip->agregar(tmp1 + std::string(archivo), "+");
    ozip->comprimir();
  });
  // The archive is unpacked in a folder of its own, so the test that follows opens what came out
  // of the archive and not the copies it was made from.
  paso("Error al descomprimir el archivo en la carpeta 2", Journal::registrarerror_try, [&] {
    files.copy_file(tmp1 + std::string(archivo_trabajo), tmp2 + std::string(archivo_trabajo), true);
    extraer(tmp2 + std::string(archivo_trabajo), tmp2);
  });
  paso("Fallo la verificacion de la copia de seguridad ", Journal::no,
       [&] { probar_tablas(tmp2, kAliasVerificacion); });
  // Storing comes after the proof, so an archive that failed to open does not reach the folder of
  // snapshots.
  paso("Error al copiar los archivos a la carpeta de backup", Journal::no, [&] {
    // A snapshot already stored under this name keeps its file.
    files.copy_file(tmp1 + std::string(archivo_trabajo), copias + nombre, false);
  });
  // Recorded only once the archive is in place, so the row does not name a file still to be
  // stored. A failure to record sets hubo_error, which the next test picks up.
  if (!hubo_error) registrar_backup(inicio, nombre, tcmotivo.value_or(""));
  if (hubo_error) {
    // A failed snapshot leaves nothing behind either; the failure already set stands.
    const CarpetaDeTrabajo sin_tmp2(files, tmp2), sin_tmp1(files, tmp1);
    return false;
  }
  // The snapshot is already stored and recorded at this point; a failure here still sets the error
  // state and makes the result false.
  paso("Error al borrar los archivos temporales ", Journal::no, [&] {
    files.remove_folder(tmp2, true);
    files.remove_folder(tmp1, true);
  });
  return !hubo_error;
}

// The outcome is read from hubo_error and error_mensaje, not from the returned value. The live
// tables are touched only inside reemplazar_tablas; every step before it works in tmp1.
bool bkp_precios::restaurar(std::optional<long long> tnbackup_id,
                            std::optional<std::string> tcmotivo) {
  if (!tnbackup_id || !tcmotivo) {
    fallar("Faltan parametros");
    return true;
  }
  // An error still set from an earlier call stops the roll-back here and keeps its message, so the
  // caller clears it with reiniciar_error before trying again.
  if (hubo_error) return true;
  ozip.emplace(run_);
  reiniciar_error();

  auto fallar_journal = [&](const std::exception& e, std::string mensaje) {
    fallar(std::move(mensaje));
    oerror.registrarerror_try(capturado(e));
  };
  const host::FileSystem& files = run_.host.files();
  try {
    TablaIndexada bkppre(run_.session(), "BKPPRE", herramientas(run_).generar_alias());
    // The seek below uses the current order, so ID must be selected before it. The key is built
    // from the column's definition to match the stored numbers.
    bkppre.indice().set_order(*bkppre, "ID");
    const xbase::Structure& campos = bkppre->structure();
    const xbase::Value clave = valor_columna::numero(campos[campos.index_of("ID")], *tnbackup_id);
    if (bkppre.indice().seek(*bkppre, clave) != xbase::SeekResult::found) {
      fallar("No se encuentra el backup");
      return true;
    }
    // Trimmed because a fixed-width character column pads the name with blanks, which would
    // otherwise end up in the path.
    const std::string archivo = text::trim(bkppre->get("ARCHIVO").text());
    try {
      const std::string datos = carpeta_datos();
      const std::string trabajo = datos + std::string(kCarpetaCopias) + "tmp1\\";
      // What a killed snapshot or roll-back left there is taken over, so a roll-back run again
      // after a kill ends as one clean run.
      if (files.folder_exists(trabajo))
        vaciar(trabajo);
      else
        files.make_folder(trabajo);
      // The work folder is this roll-back's from here on: it goes however the roll-back ends.
      CarpetaDeTrabajo limpieza(files, trabajo);
      // The stored archive is copied and the copy unpacked, so the snapshot stays as it was and
      // can be restored again.
      files.copy_file(datos + std::string(kCarpetaCopias) + archivo, trabajo + archivo, true);
      extraer(trabajo + archivo, trabajo);
      // Has its own try so that a failed swap gets its own message and the method still goes on to
      // the clean-up below.
      try {
        reemplazar_tablas(trabajo, datos);
      } catch (const std::exception& e) {
        fallar_journal(e, "Fallo la verificacion del backup a restaurar");
      }
      // Called openly and not left to the destructor, so a failed removal reaches the catch and is
      // reported.
      limpieza.ahora();
      // After a failed swap hubo_error is set, so this call returns without writing a row.
      registrar_restauracion(*tnbackup_id, *tcmotivo);
    } catch (const std::exception& e) {
      fallar_journal(e, e.what());
    }
  } catch (const std::exception& e) {
    fallar_journal(e, e.what());
  }
  return true;
}

// An exception from staging or from the test leaves before commit, so the live files are not
// replaced by a partial or unreadable set.
void bkp_precios::reemplazar_tablas(const std::string& trabajo, const std::string& datos) {
  host::FileReplacement reemplazo(run_.host.files(), datos + std::string(reemplazo_tablas));
  for (std::string_view archivo : archivos)
    reemplazo.stage_copy(trabajo + std::string(archivo), datos + std::string(archivo));
  // The tables are proved where they are staged, so what is proved is what goes in.
  probar_tablas(reemplazo.staging_folder(), kAliasRestauracion);
  reemplazo.commit();
}

// Only a call with all three arguments missing gets "Faltan parametros"; otherwise a missing or
// blank file name is the failure. The date and the reason may be left out, which stores an empty
// value or an empty text.
bool bkp_precios::registrar_backup(std::optional<host::DateTime> tdfechahora,
                                   std::optional<std::string> tcarchivo,
                                   std::optional<std::string> tcmotivo) {
  if (!tdfechahora && !tcarchivo && !tcmotivo) {
    fallar("Faltan parametros");
  } else if (text::trim(tcarchivo.value_or("")).empty()) {
    fallar("No indico el archivo de backup");
  }
  // Stops on a parameter failure from just above and also on an error set before the call. The
  // reset that follows therefore never hides an earlier error.
  if (hubo_error) return false;
  reiniciar_error();
  try {
    TablaIndexada bkppre(run_.session(), "BKPPRE", herramientas(run_).generar_alias());
    const xbase::Structure& campos = bkppre->structure();
    // tcarchivo can be dereferenced here because a missing one has already failed the test for a
    // blank name.
    bkppre->append(
        {{"FECHAHORA",
          tdfechahora ? valor_columna::fechahora(campos[campos.index_of("FECHAHORA")], *tdfechahora)
                      : xbase::Value()},
         {"ARCHIVO", xbase::Value(*tcarchivo)},
         {"MOTIVO", xbase::Value(tcmotivo.value_or(""))}});
    bkppre->flush();
  } catch (const std::exception& e) {
    fallar(e.what());
    oerror.registrarerror_try(capturado(e));
  }
  return !hubo_error;
}

// An ID that is missing or zero is refused, so the dereferences below always find a value. An
// error set before the call also ends it without a row.
bool bkp_precios::registrar_restauracion(std::optional<long long> tnbackup_id,
                                         std::optional<std::string> tcmotivo) {
  if (!tnbackup_id && !tcmotivo) {
    fallar("Faltan parametros");
  } else if (tnbackup_id.value_or(0) == 0) {
    fallar("No indico el identificador de backup");
  }
  if (hubo_error) return false;
  reiniciar_error();
  try {
    herramientas tool(run_);
    TablaIndexada bkppre(run_.session(), "BKPPRE", tool.generar_alias());
    TablaIndexada bkppre_re(run_.session(), "BKPPRE_RE", tool.generar_alias());
    bkppre.indice().set_order(*bkppre, "ID");
    const xbase::Structure& campos = bkppre->structure();
    const xbase::Value clave = valor_columna::numero(campos[campos.index_of("ID")], *tnbackup_id);
    // The ID is looked up in BKPPRE first, so BKPPRE_RE gets no row for a snapshot that is not
    // recorded.
    if (bkppre.indice().seek(*bkppre, clave) != xbase::SeekResult::found) {
      fallar("No se encuentra el backup solicitado");
    } else {
      const xbase::Structure& destino = bkppre_re->structure();
      // The snapshot's number is also written into the text: reason "Precio mal cargado" with ID 7
      // is stored as "Precio mal cargado copia Nro: 7".
      bkppre_re->append(
          {{"FECHAHORA", valor_columna::fechahora(destino[destino.index_of("FECHAHORA")],
                                                  run_.host.clock().now())},
           {"BKP_ID", valor_columna::numero(destino[destino.index_of("BKP_ID")], *tnbackup_id)},
           {"MOTIVO",
            xbase::Value(tcmotivo.value_or("") + " copia Nro: " + std::to_string(*tnbackup_id))}});
      bkppre_re->flush();
    }
  } catch (const std::exception& e) {
    fallar(e.what());
    oerror.registrar_try(capturado(e));
  }
  return !hubo_error;
}

}  // namespace velmora
