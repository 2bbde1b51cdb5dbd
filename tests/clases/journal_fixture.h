#pragma once
// The shop's data folder with the lock table BLOQUEOS and the start and close log LOGS (each
// with its tag ID), found through the table search path as the product finds them, and a second
// machine on the same files for the races.
#include <memory>
#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/text.h"
#include "host/clock.h"
#include "host/host.h"
#include "run_fixture.h"
#include "xbase/cdx/table_index.h"

namespace testsupport {

inline constexpr const char* kProgramFolder = "C:\\Velmora\\";
inline constexpr const char* kDataFolder = "C:\\Velmora\\data\\";
inline constexpr const char* kBloqueos = "C:\\Velmora\\data\\bloqueos.dbf";
inline constexpr const char* kLogs = "C:\\Velmora\\data\\LOGS.DBF";

inline std::vector<xbase::FieldSpec> bloqueos_columns() {
  return {text_column("ID", 10),
          column("FECHA", xbase::FieldType::date),
          text_column("HORA", 8),
          text_column("MOTIVO", 100),
          text_column("USUARIO", 20),
          text_column("ESTADO", 10),
          text_column("PCNAME", 30),
          text_column("PCUSER", 30),
          column("FECDESBLO", xbase::FieldType::datetime),
          text_column("USERDESBLO", 20)};
}

inline std::vector<xbase::FieldSpec> logs_columns() {
  return {text_column("ID", 10),
          column("FECHAHORA", xbase::FieldType::datetime),
          text_column("PUESTO", 3),
          text_column("USUARIO", 20),
          text_column("PCNAME", 30),
          text_column("PCUSER", 30),
          column("ESCENTRAL", xbase::FieldType::logical),
          text_column("ESTADO", 1),
          column("FCREATED", xbase::FieldType::datetime),
          column("FUPDATED", xbase::FieldType::datetime)};
}

inline xbase::DateTime at(int day, int hour, int minute = 0, int second = 0) {
  return xbase::DateTime::from_parts({2027, 1, day}, hour, minute, second);
}

// The application object of one machine, set up as the product leaves it after a login.
inline void log_in(velmora::app& oapp, const std::string& pcname, const std::string& puesto) {
  oapp.carpeta_exe = kProgramFolder;
  oapp.carpeta_datos_sistema = kDataFolder;
  oapp.usuario = "ADMIN";
  oapp.puesto = puesto;
  oapp.pcname = pcname;
  oapp.pcuser = "ana";
  oapp.es_equipo_central = pcname == "CENTRAL";
}

inline void find_tables_in_data_folder(velmora::RunContext& run) {
  run.tool->seteo();
  run.session().set_default_folder(kProgramFolder);
  run.session().set_search_path(kDataFolder);
}

// The journal's tag ID, built over the rows it holds.
inline void add_id_tag(host::FileSystem& files, const std::string& path) {
  const xbase::Environment env = xbase::Environment::working();
  xbase::Table table = xbase::Table::open(files, path, xbase::OpenMode::exclusive, env);
  xbase::TagSpec id;
  id.name = "ID";
  id.key = "ID";
  xbase::TableIndex::attach(table)->create_tag(table, id);
  table.close();
}

// Another machine of the shop: its own host over the same drive, its own run and dialogs.
struct Machine {
  Machine(const host::Settings& settings, const std::string& pcname, const std::string& puesto)
      : host(settings,
             std::make_unique<host::FixedClock>(host::DateTime{2027, 1, 1, 10, 30, 0, 0})),
        run(host, dialogs) {
    run.tool = std::make_unique<velmora::herramientas>(run);
    run.oapp = std::make_unique<velmora::app>(run);
    find_tables_in_data_folder(run);
    log_in(*run.oapp, pcname, puesto);
  }
  host::Host host;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run;
};

class JournalRun : public RunFixture {
 protected:
  JournalRun() {
    files().make_folders(kDataFolder);
    create_globals();
    find_tables_in_data_folder(run_);
    log_in(oapp(), "CAJA1", "002");
  }

  velmora::app& oapp() { return *run_.oapp; }

  // A journal table with its structural index and the tag ID.
  void make_journal(const std::string& path, const std::vector<xbase::FieldSpec>& columns,
                    const std::vector<Row>& rows, const std::vector<std::uint32_t>& deleted = {}) {
    make_table(path, columns, rows, deleted);
    add_id_tag(files(), path);
  }
  void make_bloqueos(const std::vector<Row>& rows, const std::vector<std::uint32_t>& deleted = {}) {
    make_journal(kBloqueos, bloqueos_columns(), rows, deleted);
  }
  void make_logs(const std::vector<Row>& rows, const std::vector<std::uint32_t>& deleted = {}) {
    make_journal(kLogs, logs_columns(), rows, deleted);
  }

  // A field of every row in record order, trimmed when it is text.
  std::vector<std::string> texts(const std::string& path, const std::string& field) {
    std::vector<std::string> out;
    for (const StoredRow& row : column_values(path, field))
      out.push_back(velmora::text::trim(row.value.text()));
    return out;
  }
  std::uint32_t rows_in(const std::string& path) {
    return static_cast<std::uint32_t>(column_values(path, "ID").size());
  }
  // The table's files byte for byte, to show that nothing was written.
  std::string bytes(const std::string& path) { return files().read_file(path); }
};

}  // namespace testsupport
