#pragma once
// The structure engine: creates a new installation's tables and upgrades an installed
// system's tables, index tags and settings rows to a release's reference description
// (TABLAS, CAMPOS, INDICES, PARAMETROS2), re-indexes and repairs tables, and probes whether a
// data folder is in use. Each operation opens what it needs in the run's current set of open
// tables and closes it before returning.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clases/dbf_etiquetas.h"
#include "clases/dbf_paralelo.h"
#include "clases/dbf_rastro.h"
#include "clases/dbf_referencia.h"

namespace xbase {
class Session;
class Table;
}  // namespace xbase

namespace velmora {

struct RunContext;

class dbf {
 public:
  // Progress of the repair: the message and the exact percentage.
  using progreso = std::function<void(const std::string& mensaje, double porcentaje)>;

  explicit dbf(RunContext& run);

  // --- In-use probe ------------------------------------------------------------------------
  // True when some ".dbf" table of the folder cannot be opened for exclusive use.
  bool hay_tablas_abiertas(std::string_view tccarpeta);
  // The same test over the tables that TABLAS lists (by bare name).
  bool hay_tablas_abiertas_bkp(std::string_view tccarpeta);
  // The files that the upgrade never creates, alters or re-tags.
  static bool esarchivoespecial(std::string_view tcarchivo);

  // --- Drivers -----------------------------------------------------------------------------
  void actualizar_estructuras_tablas(std::string_view tccarpeta_sistema,
                                     std::string_view tccarpeta_descarga_exe, bool tlactualizacion);
  void crear_tablas_nueva_instalacion(std::string_view tccarpeta_sistema,
                                      std::string_view tccarpeta_descarga_exe,
                                      bool tlactualizacion);

  // --- Phases run by the drivers over the run's working state ----------------------------------
  void crear_tablas_nuevas();
  void determinar_tablas_existentes();
  void eliminar_campos();
  void agregar_modificar_campos();
  void cerrar_tablas();
  void actualizar_indices(std::string_view tccarpeta_sistema,
                          std::string_view tccarpeta_descarga_exe, bool tlactualizacion);
  void actualizar_parametros(std::string_view tccarpeta_sistema,
                             std::string_view tccarpeta_descarga_exe, bool tlactualizacion);
  void crear_parametros(std::string_view tccarpeta_sistema, std::string_view tccarpeta_descarga_exe,
                        bool tlactualizacion);

  // --- Re-index and repair -----------------------------------------------------------------
  // Without a folder: false. Otherwise rebuilds every tag of every ".DBF" file of the folder
  // (given with its closing backslash); true only when every table was re-indexed.
  bool reindexar_tablas();
  bool reindexar_tablas(std::string_view tccarpeta);
  // Opens each table that TABLAS lists, repairing and re-indexing it as needed, and reports
  // through `avance`; true only when every listed table present in the folder opened.
  bool reparar_tablas(std::string_view tccarpeta, const progreso& avance, bool tlnoreindexar);
  // Builds the table's compound index afresh from the built-in INDICES.
  void recrear_indice(std::string_view tcruta_tabla, std::string_view tccarpeta_datos);

 private:
  // The working state of one driver run.
  struct corrida {
    std::string carpeta_datos;          // trimmed, with its closing backslash
    std::string carpeta_descarga;       // trimmed, with its closing backslash
    bool desde_descarga = true;         // the reference tables come from the download folder
    std::vector<std::string> archivos;  // the data folder's ".DBF" files at the start
    std::string alias_tablas, alias_campos, alias_indices, alias_lista;
  };
  using cola_de_bloque = std::string (*)(const falla&);

  xbase::Session& sesion();
  std::string nuevo_alias();
  // The working state of a driver run: its folders and the data folder's tables at its start.
  void empezar_corrida(std::string_view carpeta_datos, std::string_view carpeta_descarga,
                       bool desde_descarga);
  corrida& corrida_activa();
  // Whatever the run left open is closed, and its state dropped.
  void soltar_corrida() noexcept;
  // Where a reference table is opened from: the download folder, or the built-in copy by
  // its bare name.
  static std::string referencia(std::string_view carpeta, bool desde_descarga,
                                std::string_view tabla);
  // Names the statement that opens a table, for the error logs.
  void anotar_apertura(const std::string& ruta, const std::string& alias, bool exclusiva);
  // Opens a reference table (no index needed: it is read in record order).
  xbase::Table& abrir(const std::string& ruta, const std::string& alias, bool exclusiva);
  void abrir_referencia(corrida& c, bool con_parametros);
  void crear_tabla(const corrida& c, const std::string& nombre,
                   const std::vector<estructuras::campo_referencia>& campos,
                   const std::vector<estructuras::indice_referencia>& indices);
  // The work on one opened table of a batch (see dbf_paralelo.h): it runs on a worker thread,
  // so it names its statements in the task's trace and leaves its message boxes and log
  // blocks in the task, touching nothing of the run itself.
  static void cambiar_campos(estructuras::tarea& t,
                             const std::vector<estructuras::campo_referencia>& filas,
                             const std::vector<estructuras::indice_referencia>& indices);
  static void alterar_campo(estructuras::tarea& t, xbase::Table& tabla, const std::string& campo,
                            const estructuras::campo_referencia& fila);
  static void etiquetar_tabla(estructuras::tarea& t, const std::string& nombre,
                              const std::vector<estructuras::indice_referencia>& indices);
  // Waits for the batch's work and gives what each table reported, in table order, as if the
  // tables had been done one after another; a failure that ends the phase is thrown again
  // with its statement as the last one named. The batch is empty afterwards.
  void terminar_lote(std::deque<estructuras::tarea>& lote, estructuras::cuadrilla& obreros);
  // The same for the batch's first table alone, once its work is done, so that the next table
  // can be opened while the others still work; a failure finishes the whole batch first.
  void terminar_primera(std::deque<estructuras::tarea>& lote, estructuras::cuadrilla& obreros);
  // Gives what one finished table reported, and closes it.
  void informar(estructuras::tarea& t);
  // Runs the outside table-repair program (the settings key "tools.table_repair") on a table.
  void reparar(const std::string& ruta);
  void pasar_parametros(std::string_view carpeta_datos, std::string_view carpeta_descarga,
                        bool retirar);
  std::vector<std::string> tablas_existentes(const corrida& c);

  // Appends a block to one of the upgrade's error logs in the current default folder.
  void registrar(std::string_view archivo, std::string_view bloque) const;
  // Runs a driver phase: a failure shows its message, appends `prefijo` and the tail that
  // `cola` builds to actualizacion_err.txt, and lets the next phase run.
  void fase(std::string_view prefijo, cola_de_bloque cola, const std::function<void()>& cuerpo);

  RunContext& run_;
  rastro rastro_;
  std::optional<corrida> corrida_;
};

}  // namespace velmora
