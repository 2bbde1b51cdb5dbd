#pragma once
// The update engine `update`: brings an installation to the product's current release. One run
// checks the system type, the web service, the download server and the data tables, takes the
// maintenance lock on an update, asks where the release lies and how large it is, checks the
// free space, downloads the release into a work folder, has the structure engine create or
// upgrade the tables (central machine), replaces the executable and removes the work folder.
//
//   update.cpp            creation, the run's road, status texts
//   update_controles.cpp  the download server and free-space checks
//   update_descarga.cpp   the release's transfers and their progress
//   update_tablas.cpp     the structures archive and the table steps
//   update_ejecutable.cpp the executable's replacement and the product's start
//   update_rastro.cpp     the trace log updatelog.txt
//   update_auxiliar.cpp   release comparison, auxiliary updater, release notes
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clases/apis.h"
#include "clases/backup.h"
#include "clases/dbf.h"
#include "clases/ftp.h"
#include "clases/ftp_transfer.h"
#include "clases/version.h"
#include "clases/webservices.h"
#include "clases/wizard_form.h"
#include "clases/wscript_shell.h"
#include "clases/zip.h"

namespace velmora {

struct RunContext;

class update {
  // First, so that they are set before the members are made.
  RunContext& run_;
  int sesion_;  // the set of open tables current at creation

 public:
  // Creates the members; throws host::Error when one cannot be created (the encryption
  // component missing) or when the application object is not there.
  update(RunContext& run, std::string_view tcsistema, std::string_view tcftphost,
         std::string_view tcftpuser, std::string_view tcftppass);
  update(const update&) = delete;
  update& operator=(const update&) = delete;

  static constexpr int setup_tipo_new = 1;
  static constexpr int setup_tipo_update = 2;
  static constexpr int setup_tipo_upgrade = 3;
  int setup_tipo = 1;

  // Members, in the order they are created.
  apis oapis;
  version oversion;
  webservices ows;
  ftp oftp;
  zip ozip;
  wscript_shell oshell;
  dbf odbf;
  backup obackup;

  std::string ftp_carpeta_version;
  std::string carpeta_datos_sistema;
  std::string app_auxiliar = "velmupdate.exe";
  std::string app_file;
  std::string sistema;
  std::string carpeta_backup;
  std::string carpeta_temporal;  // during a run, the run's work folder
  std::string carpeta_exe;
  std::int64_t filestodownloadsize = 0;
  bool es_equipo_servidor = false;

  // Not owned. The form that receives status texts when the active window cannot, and the
  // form of the current run, which receives its step lines.
  wizard_form* ocontainerform = nullptr;
  wizard_form* oform = nullptr;
  // The active window as the windows layer knows it; unset or null: none.
  std::function<wizard_form*()> ventana_activa;

  // --- The run (update.cpp) -----------------------------------------------------------------
  // True when every step passed. Errors of the free-space measurement and of the download
  // step's folder and file operations reach the caller, after the work folder is removed.
  bool actualizar_sistema(wizard_form& toform, bool tlequipo_central, int tntipo_setup);
  bool es_puesto_central() const;
  void actualizar_estado_actualizacion(const std::string& tctexto,
                                       std::optional<int> tnporcentaje = std::nullopt);

  // --- Checks (update_controles.cpp) ----------------------------------------------------------
  bool chequear_servidor_ftp();
  bool control_espacio_disco();

  // --- Release download (update_descarga.cpp) --------------------------------------------------
  bool descargar_archivos_actualizacion();
  // The progress callback of a transfer.
  void actualizar_estado_descargar(const std::string& tctexto, const ftp_progreso& progreso);

  // --- Table steps (update_tablas.cpp) ---------------------------------------------------------
  void descomprimir_archivos_estructuras();
  void tablas_crear();
  void tablas_actualizar();
  void tablas_reindexar();
  // The reference tables the structure engine reads from the work folder.
  static constexpr std::string_view tablas_referencia[] = {"TABLAS.DBF", "CAMPOS.DBF",
                                                           "INDICES.DBF", "PARAMETROS2.DBF"};

  // --- Executable (update_ejecutable.cpp) ------------------------------------------------------
  // Throws host::Error when the product cannot be started.
  void abrir_aplicacion();
  void copiar_nuevo_exe();

  // --- Trace log (update_rastro.cpp) -----------------------------------------------------------
  void actualizar_log(std::string_view tctexto) const;

  // --- Release comparison and auxiliary updater (update_auxiliar.cpp) -------------------------
  bool requiere_actualizar_sistema(std::optional<std::string_view> = std::nullopt);
  bool descargar_app_auxiliar();
  // Throws host::Error when the verification phrase is not set or the updater cannot start.
  void abrir_actualizador();
  std::string obtener_notas_ultima_version(std::optional<std::string_view> = std::nullopt);
  // The updater's command line: program, system type, two blanks, enciphered phrase, blank.
  std::string linea_actualizador() const;

  static constexpr std::string_view archivo_rastro = "updatelog.txt";
  static constexpr std::string_view archivo_estructuras = "estructuras.zip";
  // Settings key of the phrase that the auxiliary updater expects (25 characters).
  static constexpr std::string_view clave_frase_actualizador = "update.verification_phrase";

 private:
  // One line through the run's form.
  void log(const std::string& texto) const;
  // The checks and, on an update, the lock; false when a check failed.
  bool comprobar(bool central, int tipo);
  // The run's steps after the checks, while nothing has failed.
  bool preparar_carpetas(bool central);
  bool consultar_version();
  // The download, the table steps and the executable.
  bool instalar_version(bool central, int tipo);
  // Unpacks the structures and runs the table steps for this kind of run; false, with the
  // reason logged, when the tables may not be at the release's structure.
  bool actualizar_tablas(int tipo);
  // The first table that TABLAS lists and the data folder lacks, or that lacks a column CAMPOS
  // gives it ("CLIENTES.DBF (NOTAS)"); empty when every table is at the release's structure.
  std::string tabla_sin_estructura() const;
  // Copies the downloaded executable over the installed one; the error's lines when it fails.
  bool copiar_ejecutable(const std::function<void(const std::string&)>& anotar);
  // Makes the run's work folder when it is missing, and remembers that this run made it.
  void crear_carpeta_trabajo();
  // Removes the work folder when this run made it; nothing else in the temporary folder is
  // this run's.
  void limpiar_carpeta_temporal();
  // The address of a release file, carrying the download account: never shown or logged.
  std::string url_descarga(std::string_view carpeta, std::string_view archivo) const;
  // A path relative to the current default folder made absolute.
  std::string en_carpeta_actual(std::string_view ruta) const;
  wizard_form* destino_estado() const;

  std::string ultimo_progreso_;
  std::string carpeta_trabajo_creada_;  // the work folder this run made; empty when none
  bool falla_tablas_ = false;           // a table step of this run failed
};

// The free-space rule: (data folder + download) × 2 must fit; equal passes.
bool espacio_suficiente(std::uintmax_t tamanio_datos, std::int64_t tamanio_descarga,
                        std::uintmax_t libre);
// A release folder the web service named is used only when it cannot change which server the
// account is sent to: no "@" and no control characters.
bool carpeta_version_valida(std::string_view carpeta);

}  // namespace velmora
