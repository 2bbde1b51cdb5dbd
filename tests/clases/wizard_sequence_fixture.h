#pragma once
// Whole runs of the wizard from the start button to its last page, against the download
// server, the maker's web service and real database servers: the servers once per program, a
// temporary host per run, and what the tests read back (the log, the progress values, tables,
// statements on the installed server).
#include <QProgressBar>
#include <QRadioButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "clases/config.h"
#include "clases/cryp.h"
#include "clases/text.h"
#include "clases/wizard_steps_fixture.h"
#include "fixtures/component_packages.h"
#include "fixtures/ftp_harness.h"
#include "fixtures/mariadb_server.h"
#include "fixtures/release_images.h"
#include "fixtures/soap_harness.h"
#include "fixtures/voucher_types.h"
#include "host/state/firewall.h"
#include "host/state/registry.h"
#include "host/state/services.h"
#include "host/state/shares.h"
#include "host/state/shortcuts.h"
#include "host/state_store.h"
#include "wizard_sequence_release.h"

namespace sequencetest {

using testsupport::kDatos;
using testsupport::kPrograma;

constexpr const char* kRelease = "ftp/upload/releases/v300";
constexpr const char* kFrase = "frase-de-verificacion-25c";
constexpr const char* kBackup = "C:\\luskix\\BACKUP\\";
constexpr const char* kDesinstalar =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

// The download server and the web service, once for the program.
class Servers final : public testing::Environment {
 public:
  void SetUp() override {
    ftp_ = std::make_unique<testsupport::FtpServer>();
    soap_ = std::make_unique<testsupport::SoapServer>();
  }
  void TearDown() override {
    ftp_.reset();
    soap_.reset();
  }
  static testsupport::FtpServer& ftp() { return *ftp_; }
  static testsupport::SoapServer& soap() { return *soap_; }

 private:
  static inline std::unique_ptr<testsupport::FtpServer> ftp_;
  static inline std::unique_ptr<testsupport::SoapServer> soap_;
};

[[maybe_unused]] inline testing::Environment* const qt_environment =
    testing::AddGlobalTestEnvironment(new testsupport::QtEnvironment);
[[maybe_unused]] inline testing::Environment* const servers =
    testing::AddGlobalTestEnvironment(new Servers);
// The previous installation's database server of an update.
inline auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

class SequenceRun : public testsupport::WizardSteps {
 protected:
  explicit SequenceRun(const std::string& mysql_toml) : WizardSteps(options(mysql_toml)) {
    ftp().reset();
    soap().reset();
    for (const char* folder : {"/ftp/upload/transicion", "/ftp/upload"})
      for (const auto& entry : std::filesystem::directory_iterator(ftp().native(folder)))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    std::filesystem::remove_all(ftp().native("/ftp/upload/releases"));
    soap().reply_text("test", "1");
    soap().reply_text("obtenerCarpeta", kRelease);
    soap().reply_text("obtenerTamanioArchivos", "2048");
    testsupport::write_setup_images(files(), kPrograma);
    files().write_file(kPrograma + "velmora.exe", "old executable");
    run_.oapp->aplicacion_exe_file_name = "velmora.exe";
    host().facts().desktop_folder = "C:\\Users\\operador\\Desktop";
    files().make_folders(host().facts().desktop_folder);
  }
  ~SequenceRun() override {
    // The database servers that a run installed end with the test.
    const host::state::Services services(host());
    for (const auto& service : services.list()) services.stop(service.name);
  }

  static testsupport::FtpServer& ftp() { return Servers::ftp(); }
  static testsupport::SoapServer& soap() { return Servers::soap(); }

  // The release and every package the components, the driver and the server need.
  void publish() {
    testsupport::publish_shop_release(files(), ftp(), kRelease, "C:\\release\\");
    testsupport::put_voucher_types(ftp());
    packages_.put_all(ftp());
  }

  // The wizard opened for this kind of run with every progress value it shows recorded.
  std::unique_ptr<velmora::frmUPDATE> open(const std::string& tipo, bool central) {
    // The start puts the data folder on a central machine's table search path.
    if (central) run_.session().set_search_path(kDatos);
    run_.pc_datos_servidor = central ? "1" : "0";
    auto form = abrir_tipo(tipo, central);
    auto* bar = form->findChild<QProgressBar*>("barra_progreso");
    QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { progress_.push_back(v); });
    return form;
  }
  void next(velmora::frmUPDATE& form, const char* page_name) {
    ASSERT_EQ(form.pagina_activa(), page_name);
    click(form, page_name, "lnk_siguiente");
  }
  void start(velmora::frmUPDATE& form) {
    ASSERT_EQ(form.pagina_activa(), "tab_actualizar");
    click(form, "tab_actualizar", "btnActualizar");
  }

  // The log lines after their time stamps.
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::istringstream in(log_bytes());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto mark = line.find(" - ");
      lines.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
    }
    return lines;
  }
  bool has_line_starting(const std::string& start) {
    for (const auto& line : log_lines())
      if (line.starts_with(start)) return true;
    return false;
  }
  // The lines appear in this order (others may come between).
  void expect_in_order(const std::vector<std::string>& expected) {
    const auto lines = log_lines();
    auto at = lines.begin();
    for (const auto& line : expected) {
      at = std::find(at, lines.end(), line);
      ASSERT_NE(at, lines.end()) << "missing or out of order: " << line << "\n" << log_bytes();
    }
  }

  bool has_field(const std::string& path, const std::string& name) {
    const xbase::Environment env;
    xbase::Table table = xbase::Table::open(files(), path, xbase::OpenMode::shared, env);
    const bool found = table.structure().find(name).has_value();
    table.close();
    return found;
  }

  host::state::Firewall firewall() { return host::state::Firewall(host().state()); }
  bool firewall_rule(const char* name) {
    return eventually([&] { return !firewall().rules_named(name).empty(); });
  }

  // Statements run as root on the local server with this password; false when the client
  // failed (its output is in `out` either way).
  bool run_sql(const std::string& statements, const std::string& password, std::string& out) {
    const std::string output = test_host_.root() + "/sql-output.txt";
    host::ProcessOptions options;
    options.stdout_path = output;
    options.environment.emplace_back("MYSQL_PWD", password);
    const auto result = host().processes().run(
        {host::find_program("mariadb"), "--no-defaults", "--socket=" + socket_, "-uroot", "--batch",
         "--skip-column-names", "-e", statements},
        options);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return result.succeeded();
  }
  // Statements run as root on the server that the run installed.
  std::string sql(const std::string& statements) {
    std::string out;
    EXPECT_TRUE(run_sql(statements, test_host_.settings().database_root_password.reveal(), out))
        << out;
    return out;
  }

  const std::vector<int>& progress() const { return progress_; }

  testsupport::ComponentPackages packages_;
  std::string socket_;

 private:
  static testsupport::TestHostOptions options(const std::string& mysql_toml) {
    testsupport::TestHostOptions o;
    o.download_server_toml = ftp().settings_toml();
    o.web_service_toml =
        "address = \"" + soap().base() + "\"\nfallback_address = \"" + soap().base() + "\"";
    o.extra_toml = mysql_toml + "[net]\nweb_timeout_seconds = 5\nconnect_timeout_seconds = 3\n" +
                   "[update]\nverification_phrase = \"" + kFrase + "\"\n";
    return o;
  }

  std::vector<int> progress_;
};

// Runs that reach the previous installation's server (the update's grants).
class ExistingServerRun : public SequenceRun {
 protected:
  ExistingServerRun() : SequenceRun(mariadb->server().settings_toml()) {
    mariadb->server().use_root_password(test_host_.settings().database_root_password.reveal());
    socket_ = mariadb->server().socket();
  }
};

// The folder and port of a run's own server, chosen before the run's host (they are settings).
struct ServerFolder {
  testsupport::TempDir server_dir{"velmora-server"};
  int server_port = testsupport::free_port();
};

// Runs that install a server of their own, listening on a socket and port of their own.
class NewServerRun : protected ServerFolder, public SequenceRun {
 protected:
  // `more_toml`: further settings tables of the run.
  explicit NewServerRun(const std::string& more_toml = {})
      : SequenceRun(toml(server_dir, server_port) + more_toml) {
    socket_ = server_dir.path() + "/server.sock";
  }

 private:
  static std::string toml(const testsupport::TempDir& dir, int port) {
    return "[mysql]\nsocket = \"" + dir.path() + "/server.sock\"\nport = " + std::to_string(port) +
           "\nstart_timeout_seconds = 20\n";
  }
};

// The values after each step of the central machine's sub-sequence, 35 again right after it.
inline const std::vector<int> kCentral = {25, 28, 30, 35, 37, 38, 40, 41, 43, 44, 35, 45};

inline std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace sequencetest
