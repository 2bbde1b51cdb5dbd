#pragma once
// Version tables as a release ships them (the version in the memo file) beside the program.
#include <optional>
#include <string>

#include "clases/version.h"
#include "run_fixture.h"

namespace testsupport {

class VersionRun : public RunFixture {
 protected:
  VersionRun() {
    files().make_folders("C:\\Velmora\\data\\");
    create_globals();
    run_.tool->seteo();
    run_.session().set_default_folder("C:\\Velmora\\");
    run_.session().set_search_path("C:\\Velmora\\data\\");
  }

  // One record, or none when `version` is unset.
  void make_infover(const std::string& path, std::optional<std::string> version,
                    const std::string& sistema = " lindaros ", int nro = 7) {
    const std::vector<xbase::FieldSpec> columns = {
        column("FECHA", xbase::FieldType::date), text_column("HORA", 8),
        column("VERSION", xbase::FieldType::memo), column("NRO", xbase::FieldType::numeric, 6),
        text_column("SISTEMA", 20)};
    std::vector<Row> rows;
    if (version)
      rows.push_back({{"FECHA", xbase::Value(xbase::Date{2026, 11, 30})},
                      {"HORA", xbase::Value("17:45:00")},
                      {"VERSION", xbase::Value(*version)},
                      {"NRO", xbase::Value(xbase::Decimal(nro))},
                      {"SISTEMA", xbase::Value(sistema)}});
    make_table(path, columns, rows);
  }
};

}  // namespace testsupport
