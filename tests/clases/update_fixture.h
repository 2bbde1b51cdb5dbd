#pragma once
// A shop for the update engine's tests: the download server and the maker's web service (one of
// each per program), a program folder with the libraries the engine loads, the application
// object with its folders, and a release published on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/text.h"
#include "clases/update.h"
#include "clases/wizard_form.h"
#include "fixtures/ftp_harness.h"
#include "fixtures/release_builder.h"
#include "fixtures/soap_harness.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/cryptor/cryptor.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/cdx/table_index.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace updatetest {

inline constexpr const char* kPrograma = "C:\\Velmora\\";
inline constexpr const char* kDatos = "C:\\Velmora\\data\\";
inline constexpr const char* kTmp = "C:\\Velmora\\tmp\\";
inline constexpr const char* kExe = "C:\\Velmora\\velmora.exe";
inline constexpr const char* kRelease = "ftp/upload/releases/v260";
inline constexpr const char* kFrase = "frase-de-verificacion-25c";  // 25 characters

// The wizard's side of the reporting contract, recorded.
struct RecordingForm : velmora::wizard_form {
  void registrar_log(const std::string& texto) override { lines.push_back(texto); }
  void mostrar_estado(const std::string& texto, std::optional<int> porcentaje) override {
    estados.push_back(texto);
    porcentajes.push_back(porcentaje);
  }
  bool logged(const std::string& texto) const {
    return std::find(lines.begin(), lines.end(), texto) != lines.end();
  }
  bool shown(const std::string& texto) const {
    return std::find(estados.begin(), estados.end(), texto) != estados.end();
  }
  std::vector<std::string> lines;
  std::vector<std::string> estados;
  std::vector<std::optional<int>> porcentajes;
};

inline std::vector<xbase::FieldSpec> bloqueos_columns() {
  auto text = [](std::string name, int width) {
    return xbase::FieldSpec{
        .name = std::move(name), .type = xbase::FieldType::character, .width = width};
  };
  return {text("ID", 10),
          xbase::FieldSpec{.name = "FECHA", .type = xbase::FieldType::date, .width = 8},
          text("HORA", 8),
          text("MOTIVO", 100),
          text("USUARIO", 20),
          text("ESTADO", 10),
          text("PCNAME", 30),
          text("PCUSER", 30),
          xbase::FieldSpec{.name = "FECDESBLO", .type = xbase::FieldType::datetime, .width = 8},
          text("USERDESBLO", 20)};
}

class UpdateRun : public testing::Test {
 protected:
  // The cipher key of the run's settings; empty draws one at random.
  std::string cipher_key_;

  static void SetUpTestSuite() {
    if (!ftp_) ftp_ = std::make_unique<testsupport::FtpServer>();
    if (!soap_) soap_ = std::make_unique<testsupport::SoapServer>();
  }

  void SetUp() override {
    ftp_->reset();
    soap_->reset();
    std::filesystem::remove_all(ftp_->native("/ftp/upload/releases"));
    testsupport::TestHostOptions options;
    options.download_server_toml = ftp_->settings_toml();
    options.web_service_toml =
        "address = \"" + soap_->base() + "\"\nfallback_address = \"" + soap_->base() + "\"";
    options.extra_toml =
        std::string("[net]\nweb_timeout_seconds = 5\nconnect_timeout_seconds = 3\n") +
        "[update]\nverification_phrase = \"" + kFrase + "\"\n";
    options.cipher_key = cipher_key_;
    host_ = std::make_unique<testsupport::TestHost>(std::move(options));
    run_ = std::make_unique<velmora::RunContext>(host_->host(), dialogs_);
    auto& com = host_->host().com();
    com.register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
    com.register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");

    for (const char* library : {"ftptransfer.dll", "aZip32.dll", "aUnZip32.dll"})
      files().write_file(std::string(kPrograma) + library, "library");
    files().write_file(kExe, "old executable");
    files().make_folders(kTmp);

    run_->tool = std::make_unique<velmora::herramientas>(*run_);
    run_->oapp = std::make_unique<velmora::app>(*run_);
    run_->tool->seteo();
    central(true);
    velmora::app& oapp = *run_->oapp;
    oapp.carpeta_exe = kPrograma;
    oapp.carpeta_backup = std::string(kPrograma) + "backup\\";
    oapp.carpeta_temporal = kTmp;
    oapp.usuario = "ADMIN";

    soap_->reply_text("test", "1");
    soap_->reply_text("obtenerCarpeta", kRelease);
    soap_->reply_text("obtenerTamanioArchivos", "2048");
  }

  // The role decided at start, as the entry leaves it.
  void central(bool yes) {
    run_->pc_datos_servidor = yes ? "1" : "0";
    run_->plesequipocentral = yes;
    run_->oapp->carpeta_datos_sistema = yes ? kDatos : "";
    run_->session().set_default_folder(kPrograma);
    run_->session().set_search_path(yes ? kDatos : "");
  }

  // The engine as the wizard creates it and the fields the sequence sets before its run.
  std::unique_ptr<velmora::update> engine(const std::string& sistema = "lindaros",
                                          const std::string& host = "127.0.0.1") {
    auto e =
        std::make_unique<velmora::update>(*run_, sistema, host, ftp_->user(), ftp_->password());
    e->ocontainerform = &form_;
    e->carpeta_backup = ".\\backup\\";
    e->carpeta_datos_sistema = kDatos;
    return e;
  }

  // The release on the download server: the executable, the version table and its memo, and
  // the structures archive of the small release.
  void publish(const std::vector<std::string>& leave_out = {}) {
    auto put = [&](const std::string& name, const std::string& bytes) {
      if (std::find(leave_out.begin(), leave_out.end(), name) == leave_out.end())
        ftp_->put("/" + std::string(kRelease) + "/" + name, bytes);
    };
    put("velmora.exe", "new executable " + std::string(4000, 'x'));
    put("infover.dbf", "version table");
    put("infover.fpt", "version memo");
    put("estructuras.zip", structures_archive(testsupport::sample_release()));
  }
  // The bytes of a structures archive of this release.
  std::string structures_archive(const testsupport::ReleaseStructures& release) {
    const std::string archive = "C:\\release\\estructuras.zip";
    files().make_folders("C:\\release\\");
    testsupport::write_structures_archive(files(), archive, release);
    std::string bytes = files().read_file(archive);
    files().remove_folder("C:\\release\\", true);
    return bytes;
  }
  // Replaces the published structures archive.
  void publish_structures(const std::string& bytes) {
    ftp_->put("/" + std::string(kRelease) + "/estructuras.zip", bytes);
  }

  // An installed shop: CLIENTES of an older release (no NOTAS, a narrower NOMBRE) with a row,
  // its settings table, and the lock table with a released lock.
  void installed_shop() {
    files().make_folders(kDatos);
    testsupport::write_settings(files(), std::string(kDatos) + "PARAMETROS.DBF",
                                {{"empresa", "C", xbase::Value("Almacen Sur")}});
    auto columns = testsupport::sample_release().specs_of("CLIENTES.DBF");
    columns.pop_back();
    columns[1].width = 20;
    testsupport::write_table(files(), std::string(kDatos) + "CLIENTES.DBF", columns,
                             {{{"NOMBRE", xbase::Value("Almacen Sur")}}});
    testsupport::write_table(
        files(), std::string(kDatos) + "bloqueos.dbf", bloqueos_columns(),
        {{{"ID", xbase::Value("0000000001")}, {"ESTADO", xbase::Value("INACTIVO")}}});
    const xbase::Environment env = xbase::Environment::working();
    xbase::Table table = xbase::Table::open(files(), std::string(kDatos) + "bloqueos.dbf",
                                            xbase::OpenMode::exclusive, env);
    xbase::TagSpec id;
    id.name = "ID";
    id.key = "ID";
    xbase::TableIndex::attach(table)->create_tag(table, id);
    table.close();
  }
  std::vector<std::pair<std::string, std::string>> locks() {
    const xbase::Environment env;
    xbase::Table table = xbase::Table::open(files(), std::string(kDatos) + "bloqueos.dbf",
                                            xbase::OpenMode::shared, env);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
      table.go_to(r);
      out.emplace_back(velmora::text::trim(table.get("ESTADO").text()),
                       velmora::text::trim(table.get("MOTIVO").text()));
    }
    table.close();
    return out;
  }
  host::FileSystem& files() { return host_->host().files(); }
  std::string read(const std::string& path) { return files().read_file(path); }
  std::string trace() {
    const std::string path = std::string(kPrograma) + "updatelog.txt";
    return files().file_exists(path) ? read(path) : std::string();
  }
  // Folders left under the program's temporary folder.
  std::vector<std::string> work_folders() {
    std::vector<std::string> out;
    if (!files().folder_exists(kTmp)) return out;
    for (const auto& entry : files().list(kTmp))
      if (entry.is_folder) out.push_back(entry.name);
    return out;
  }
  std::vector<std::string> fields_of(const std::string& path) {
    const xbase::Environment env;
    xbase::Table table = xbase::Table::open(files(), path, xbase::OpenMode::shared, env);
    std::vector<std::string> out;
    for (const auto& field : table.structure().fields()) out.push_back(field.name);
    table.close();
    return out;
  }
  std::vector<ui::DialogCall> boxes() const {
    std::vector<ui::DialogCall> out;
    for (const auto& call : dialogs_.calls())
      if (call.kind == "message_box") out.push_back(call);
    return out;
  }

  static testsupport::FtpServer& ftp() { return *ftp_; }
  static testsupport::SoapServer& soap() { return *soap_; }

  ui::ScriptedDialogs dialogs_;
  std::unique_ptr<testsupport::TestHost> host_;
  std::unique_ptr<velmora::RunContext> run_;
  RecordingForm form_;

 private:
  static inline std::unique_ptr<testsupport::FtpServer> ftp_;
  static inline std::unique_ptr<testsupport::SoapServer> soap_;
};

}  // namespace updatetest
