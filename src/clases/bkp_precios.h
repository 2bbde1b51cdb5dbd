#pragma once
// Snapshots of the product's four price tables `bkp_precios`: a dated archive of their files
// under the workstation's data folder, proved by unpacking and opening it, recorded in BKPPRE;
// and the roll-back to a recorded snapshot, recorded in BKPPRE_RE. No message box: the caller
// reads `hubo_error` and `error_mensaje`.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "clases/errores.h"
#include "clases/zip.h"
#include "host/clock.h"

namespace velmora {

struct RunContext;

class bkp_precios {
 public:
  explicit bkp_precios(RunContext& run);

  std::optional<zip> ozip;  // a fresh one for each snapshot and roll-back
  errores oerror;
  bool hubo_error = false;
  std::optional<error_capturado> error_objeto;  // reserved; false when unset
  std::string error_mensaje;

  // The snapshot's files, in the order they are copied and packed.
  static constexpr std::array<std::string_view, 9> archivos = {
      "articulos.dbf", "articulos.cdx",       "articulos.fpt",
      "artialter.dbf", "artialter.cdx",       "precios.dbf",
      "precios.cdx",   "listasdeprecios.dbf", "listasdeprecios.cdx"};
  static constexpr std::string_view archivo_trabajo = "backup_precios.zip";
  // The name, in the data folder, of the roll-back's swap of the tables.
  static constexpr std::string_view reemplazo_tablas = "~bkp_precios";

  // True when the snapshot was made, proved and recorded.
  bool backup(std::optional<std::string> tcmotivo = std::nullopt);
  // Always true; the outcome is in the error state. Both arguments are required.
  bool restaurar(std::optional<long long> tnbackup_id = std::nullopt,
                 std::optional<std::string> tcmotivo = std::nullopt);
  // True when the row was written.
  bool registrar_backup(std::optional<host::DateTime> tdfechahora = std::nullopt,
                        std::optional<std::string> tcarchivo = std::nullopt,
                        std::optional<std::string> tcmotivo = std::nullopt);
  bool registrar_restauracion(std::optional<long long> tnbackup_id = std::nullopt,
                              std::optional<std::string> tcmotivo = std::nullopt);
  void reiniciar_error();

 private:
  // The workstation's data folder from the settings, with a trailing backslash; host::Error
  // when the setting is missing.
  std::string carpeta_datos() const;
  // Opens each of the four tables of a folder under the given work names and closes them;
  // host::Error when one cannot be opened with its index and memo files.
  void probar_tablas(const std::string& carpeta, const std::array<std::string_view, 4>& alias);
  void copiar_archivos(const std::string& origen, const std::string& destino);
  // The snapshot's nine files from the work folder over the live ones as one set: staged
  // beside them, proved there, then swapped in; host::Error with the live files as they were.
  void reemplazar_tablas(const std::string& trabajo, const std::string& datos);
  void extraer(const std::string& archivo, const std::string& carpeta);
  void vaciar(const std::string& carpeta) const;
  void fallar(std::string mensaje);
  void fallar(const std::exception& error, std::string mensaje, bool journal_try);

  RunContext& run_;
};

}  // namespace velmora
