#pragma once
// A central machine's program folder for the backup classes' tests: the run with its
// application object and settings, the data folder with a few product tables (a memo table
// with its index, the register BACKUPS, the error journal, the resource table), the archive
// libraries' files, and readers for what the classes leave behind.
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clases/app.h"
#include "clases/backup.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/cryptor/cryptor.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/cdx/table_index.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace backuptest {

using Row = std::vector<xbase::Assignment>;
using xbase::FieldType;

inline constexpr const char* kPrograma = "C:\\Velmora\\";
inline constexpr const char* kDatos = "C:\\Velmora\\data\\";
inline constexpr const char* kCopias = "C:\\Velmora\\backup\\";
inline constexpr const char* kTemporal = "C:\\Velmora\\tmp\\";

inline xbase::FieldSpec col(std::string name, FieldType type, int width = 0, int decimals = 0) {
  xbase::FieldSpec spec;
  spec.name = std::move(name);
  spec.type = type;
  spec.width = width;
  spec.decimals = decimals;
  return spec;
}

// The progress an owner form receives.
struct FormularioEspia final : velmora::backup_form {
  void informar_estado(const std::string& texto, std::optional<int> porcentaje) override {
    reportes.emplace_back(texto, porcentaje);
  }
  std::vector<int> porcentajes() const {
    std::vector<int> out;
    for (const auto& [texto, porcentaje] : reportes)
      if (porcentaje) out.push_back(*porcentaje);
    return out;
  }
  std::vector<std::pair<std::string, std::optional<int>>> reportes;
};

class BackupRun {
 public:
  explicit BackupRun(testsupport::TestHostOptions options = {})
      : host_(std::move(options)), run(host_.host(), dialogs) {
    host().com().register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
    run.tool = std::make_unique<velmora::herramientas>(run);
    run.oapp = std::make_unique<velmora::app>(run);
    run.oapp->carpeta_exe = kPrograma;
    run.oapp->carpeta_datos_sistema = kDatos;
    run.oapp->carpeta_backup = kCopias;
    run.oapp->carpeta_temporal = kTemporal;
    run.oapp->usuario = "ADMIN";
    run.oapp->puesto = "001";
    run.session().set_default_folder(kPrograma);
    run.session().set_search_path(kDatos);
    for (const char* dll : {"aZip32.dll", "aUnZip32.dll", "ftptransfer.dll"})
      files().write_file(std::string(kPrograma) + dll, "library");
    files().make_folders(kDatos);
    files().make_folders(kCopias);

    run.oconfig.emplace();
    run.oconfig->agregar_propiedad("mysql_habilitar", xbase::Value(false));
    run.oconfig->agregar_propiedad("empresa_cuit", xbase::Value("20-12345678-9"));
    run.oconfig->agregar_propiedad("puesto_001_carpeta_sistema", xbase::Value("C:\\Velmora\\data"));

    make_table(std::string(kDatos) + "CLIENTES.DBF",
               {col("CODIGO", FieldType::character, 5), col("NOMBRE", FieldType::character, 30),
                col("NOTAS", FieldType::memo)},
               {{{"CODIGO", "00001"}, {"NOMBRE", "Almacén Ñandú"}, {"NOTAS", "cliente de 2019"}},
                {{"CODIGO", "00002"}, {"NOMBRE", "Kiosco Sur"}, {"NOTAS", "paga a 30 días"}}},
               {{"CODIGO", "CODIGO"}});
    make_table(std::string(kDatos) + "BACKUPS.DBF", backups_columns(), {}, {{"ID", "ID"}});
    make_table(
        std::string(kDatos) + "ERRORES.DBF",
        {col("fecha", FieldType::datetime), col("nrolinea", FieldType::numeric, 6),
         col("nroerror", FieldType::numeric, 6), col("metodo", FieldType::character, 60),
         col("mensaje", FieldType::character, 200), col("lineacod", FieldType::character, 200),
         col("coments", FieldType::character, 200), col("lineconten", FieldType::character, 200),
         col("programa", FieldType::character, 60), col("parametro", FieldType::character, 60)},
        {});
    make_table(std::string(kDatos) + "FOXUSER.DBF", {col("ID", FieldType::character, 10)},
               {{{"ID", "recurso"}}});
  }

  static std::vector<xbase::FieldSpec> backups_columns() {
    return {col("ID", FieldType::character, 10),       col("FECHORAFIN", FieldType::datetime),
            col("FECHAHORA", FieldType::datetime),     col("ACCION", FieldType::character, 20),
            col("NOTA", FieldType::character, 100),    col("PCUSER", FieldType::character, 30),
            col("PCNAME", FieldType::character, 30),   col("USUARIO", FieldType::character, 30),
            col("PUESTO", FieldType::character, 3),    col("TIPO", FieldType::character, 10),
            col("DESTINO", FieldType::character, 200), col("FILENAME", FieldType::character, 200)};
  }

  host::Host& host() { return host_.host(); }
  host::FileSystem& files() { return host_.host().files(); }
  testsupport::TestHost& test_host() { return host_; }

  // A DBF table with its rows and, for each (name, key), an index tag.
  void make_table(const std::string& path, const std::vector<xbase::FieldSpec>& columns,
                  const std::vector<Row>& rows,
                  const std::vector<std::pair<std::string, std::string>>& tags = {}) {
    const xbase::Environment env = xbase::Environment::working();
    if (files().file_exists(path)) files().remove_file(path);
    xbase::Table table = xbase::Table::create(files(), path, columns, env, true);
    for (const Row& row : rows) table.append(row);
    if (!tags.empty()) {
      auto index = xbase::TableIndex::attach(table);
      for (const auto& [name, key] : tags) {
        xbase::TagSpec spec;
        spec.name = name;
        spec.key = key;
        index->create_tag(table, spec);
      }
    }
    table.close();
  }

  // The rows of a table, its structural index opened (a stale index fails the test), each row
  // as the trimmed texts of the given fields.
  std::vector<std::vector<std::string>> rows(const std::string& path,
                                             const std::vector<std::string>& fields) {
    const xbase::Environment env = xbase::Environment::working();
    xbase::Table table = xbase::Table::open(files(), path, xbase::OpenMode::shared, env);
    auto index = xbase::TableIndex::attach(table);
    std::vector<std::vector<std::string>> out;
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
      table.go_to(r);
      std::vector<std::string> row;
      for (const auto& field : fields) row.push_back(text_of(table.get(field)));
      out.push_back(std::move(row));
    }
    table.close();
    return out;
  }

  static std::string text_of(const xbase::Value& value) {
    switch (value.kind()) {
      case xbase::ValueKind::text: {
        std::string t = value.text();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
      }
      case xbase::ValueKind::integer:
        return std::to_string(value.integer());
      case xbase::ValueKind::number:
        return value.as_decimal().to_string();
      case xbase::ValueKind::datetime:
        return xbase::format_datetime(value.datetime(), xbase::Environment::working());
      case xbase::ValueKind::null:
        return "<null>";
      default:
        return "?";
    }
  }

  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& call : dialogs.calls())
      if (call.kind == "message_box") out.push_back(call.text);
    return out;
  }

  // Entry names of a ZIP archive, in their stored order.
  std::vector<std::string> entries(const std::string& archive) {
    int error = 0;
    zip_t* z = zip_open(files().native(archive).c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(z, nullptr) << archive;
    std::vector<std::string> out;
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
      out.push_back(zip_get_name(z, i, 0));
    zip_discard(z);
    return out;
  }

  // The bytes of the data folder's table, index and memo files, by name in capitals; without
  // the register, whose restoration row a restore adds.
  std::map<std::string, std::string> table_files(bool with_register = false) {
    std::map<std::string, std::string> out;
    for (const char* pattern : {"*.DBF", "*.CDX", "*.FPT"}) {
      for (const auto& entry : files().list(kDatos, pattern)) {
        const std::string name = host::winpath::upper(entry.name);
        if (entry.is_folder || (!with_register && name.starts_with("BACKUPS."))) continue;
        out[name] = files().read_file(std::string(kDatos) + entry.name);
      }
    }
    return out;
  }

  std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> out;
    if (!files().folder_exists(folder)) return out;
    for (const auto& entry : files().list(folder)) out.push_back(entry.name);
    return out;
  }

  ui::ScriptedDialogs dialogs;

 private:
  testsupport::TestHost host_;

 public:
  velmora::RunContext run;
};

}  // namespace backuptest
