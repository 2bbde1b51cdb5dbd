// Whole runs of the wizard from the start button to its last page: a new installation on the
// central machine and on a workstation, an update and a transition, against the download
// server, the maker's web service and real database servers.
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
#include "fixtures/soap_harness.h"
#include "host/state/firewall.h"
#include "host/state/registry.h"
#include "host/state/services.h"
#include "host/state/shares.h"
#include "host/state/shortcuts.h"
#include "host/state_store.h"
#include "wizard_sequence_release.h"

namespace {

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

[[maybe_unused]] testing::Environment* const qt_environment =
    testing::AddGlobalTestEnvironment(new testsupport::QtEnvironment);
[[maybe_unused]] testing::Environment* const servers =
    testing::AddGlobalTestEnvironment(new Servers);
// The previous installation's database server of an update.
auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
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
    for (const char* kind : {"ventas", "compras", "tesoreria"}) {
      ftp().put("/ftp/upload/transicion/" + std::string(kind) + "_comprobantes.dbf",
                std::string(kind) + " types");
      ftp().put("/ftp/upload/transicion/" + std::string(kind) + "_comprobantes.cdx",
                std::string(kind) + " index");
    }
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

  // Statements run as root on the server that the run installed.
  std::string sql(const std::string& statements) {
    const std::string out = test_host_.root() + "/sql-output.txt";
    host::ProcessOptions options;
    options.stdout_path = out;
    const auto result = host().processes().run(
        {host::find_program("mariadb"), "--no-defaults", "--socket=" + socket_, "-uroot",
         "--password=" + test_host_.settings().database_root_password.reveal(), "--batch",
         "--skip-column-names", "-e", statements},
        options);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(result.succeeded()) << text.str();
    return text.str();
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

// The folder of a run's own server, made before the run's host (its socket is a setting).
struct ServerFolder {
  testsupport::TempDir server_dir{"velmora-server"};
};

// Runs that install a server of their own, listening on a socket and port of their own.
class NewServerRun : private ServerFolder, public SequenceRun {
 protected:
  NewServerRun() : SequenceRun(toml(server_dir)) { socket_ = server_dir.path() + "/server.sock"; }

 private:
  static std::string toml(const testsupport::TempDir& dir) {
    return "[mysql]\nsocket = \"" + dir.path() +
           "/server.sock\"\nport = " + std::to_string(testsupport::free_port()) + "\n";
  }
};

// The values after each step of the central machine's sub-sequence, 35 again right after it.
const std::vector<int> kCentral = {25, 28, 30, 35, 37, 38, 40, 41, 43, 44, 35, 45};

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ExistingServerRun, AnUpdateOnTheCentralMachineCopiesUpgradesAndSucceeds) {
  files().make_folders(kDatos);
  testsupport::write_old_customers(files(), kDatos + "CLIENTES.DBF", "Almacen Sur");
  testsupport::write_old_settings(files(), kDatos + "PARAMETROS.DBF");
  host().com().register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
  for (const char* library : {"aZip32.dll", "aUnZip32.dll"})
    files().write_file(kPrograma + library, "library");
  files().write_file(kPrograma + "viejo.bak", "left over");
  publish();

  auto form = open("2", true);
  next(*form, "tab_inicio");
  next(*form, "tab_backup");
  box(*form, "tab_backupsql", "txtmysql_path")->clear();  // no previous server named
  next(*form, "tab_backupsql");
  next(*form, "tab_mysql");
  start(*form);

  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  // Steps 18 and 19 do not run on an update; their values are still set.
  EXPECT_EQ(progress(),
            concat({2, 1, 3, 5, 8, 10, 20}, concat(kCentral, {50, 80, 87, 90, 92, 95, 97, 99})));
  expect_in_order({"Realizado el backup de la instalacion anterior !!!",
                   "Backup completado en: " + std::string(kBackup) + "01012027_103000",
                   "Se configuraron los permisos para el usuario principal",
                   "Se habilito el servicio Compartir archivos e impresoras",
                   "El sistema fue habilitado para los equipos de red",
                   "Se habilito el servicio Compartir archivos e impresoras",
                   "Se habilito el servidor de datos en el firewall",
                   "Velmora fue habilitado en el firewall"});
  // Of the database chain only the grants ran; no shortcut, no uninstall entry.
  EXPECT_FALSE(has_line_starting("Creando el acceso directo"));
  EXPECT_FALSE(host::state::Registry(host().state()).get(kDesinstalar, "DisplayName"));

  EXPECT_EQ(files().read_file(std::string(kBackup) + "01012027_103000\\velmora.exe"),
            "old executable");
  EXPECT_TRUE(files().read_file(kPrograma + "velmora.exe").starts_with("new executable"));
  EXPECT_EQ(texts(kDatos + "CLIENTES.DBF", "NOMBRE"), (std::vector<std::string>{"Almacen Sur"}));
  EXPECT_TRUE(has_field(kDatos + "CLIENTES.DBF", "NOTAS"));  // upgraded to the release
  EXPECT_EQ(texts(kDatos + "PARAMETROS.DBF", "NOMBRE").front(), "mysql_habilitar");
  for (const StoredRow& row : column_values(kDatos + "PARAMETROS.DBF", "NOMBRE"))
    if (velmora::text::trim(row.value.text()) == "x") {
      EXPECT_TRUE(row.deleted);
    }
  EXPECT_FALSE(files().file_exists(kPrograma + "setup.dbf"));
  EXPECT_FALSE(files().file_exists(kPrograma + "viejo.bak"));
  EXPECT_TRUE(firewall_rule("VelmoraServer"));
  EXPECT_TRUE(firewall_rule("VelmoraApp"));
  EXPECT_TRUE(host::state::Shares(host().state()).find("velm_data"));
  EXPECT_EQ(sql("SELECT COUNT(*) FROM mysql.user WHERE user = 'root' AND host = '%'"), "1\n");
}

TEST_F(ExistingServerRun, ANewInstallationOnAWorkstationLeavesItsTablesInTheProgramFolder) {
  publish();
  files().make_folders(kPrograma + "data");  // an empty local data folder goes
  auto form = open("1", false);
  box(*form, "tab_inicio", "txtequipo")->setText("CENTRAL");
  next(*form, "tab_inicio");
  start(*form);

  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  EXPECT_EQ(progress(), (std::vector<int>{2,  1,  3,  5,  8,  10, 20, 25, 45, 50,
                                          80, 82, 83, 85, 87, 90, 92, 95, 97, 99}));
  expect_in_order({"No se pudo establecer una conexion de red con el equipo central",
                   "Se habilito el servicio Compartir archivos e impresoras",
                   "Velmora fue habilitado en el firewall",
                   "Creando el acceso directo en el escritorio", "Registro finalizado"});
  EXPECT_TRUE(has_line_starting("Ocurrio un error al crear los usuarios"));
  EXPECT_TRUE(has_line_starting("crear_entidades: "));
  EXPECT_TRUE(has_line_starting("Ocurrio un error al descargar las bases predeterminadas"));
  EXPECT_FALSE(has_line_starting("Se habilito el servidor de datos en el firewall"));

  velmora::config leida(run_);
  leida.ubicacionarchivoconfig = kPrograma + "config.dbf";
  ASSERT_TRUE(leida.obtener_datos());
  EXPECT_EQ(leida.servername, "CENTRAL");
  EXPECT_FALSE(leida.es_equipo_central());
  EXPECT_FALSE(files().folder_exists(kPrograma + "data"));
  EXPECT_EQ(files().read_file(kPrograma + "ventas_comprobantes.dbf"), "ventas types");
  EXPECT_TRUE(files().file_exists(kPrograma + "parametros.dbf"));
  EXPECT_TRUE(files().read_file(kPrograma + "velmora.exe").starts_with("new executable"));
  EXPECT_TRUE(host().com().is_registered("MSSOAP.SoapClient30"));
  EXPECT_TRUE(firewall_rule("VelmoraApp"));
  EXPECT_TRUE(firewall().rules_named("VelmoraServer").empty());
  EXPECT_TRUE(host::state::read_shortcut(files(), "C:\\Users\\operador\\Desktop\\velmora.lnk"));
  EXPECT_EQ(host::state::Registry(host().state()).get(kDesinstalar, "DisplayIcon")->data,
            kPrograma + "velmora.exe");
  EXPECT_FALSE(files().file_exists(kPrograma + "setup.dbf"));
}

TEST_F(ExistingServerRun, AFailedEngineRunEndsOnTheErrorPageAfterEveryLaterStep) {
  publish();
  soap().reply_text("test", "0");  // the web service refuses the system
  auto form = open("2", false);
  next(*form, "tab_inicio");
  start(*form);

  EXPECT_EQ(form->pagina_activa(), "tab_error");
  EXPECT_EQ(progress(),
            (std::vector<int>{2, 1, 3, 5, 8, 10, 20, 25, 45, 50, 87, 90, 92, 95, 97, 99}));
  EXPECT_EQ(files().read_file(kPrograma + "velmora.exe"), "old executable");
  // No clean-up after a failed run: the set-up table is there for the retry.
  EXPECT_TRUE(files().file_exists(kPrograma + "setup.dbf"));
  EXPECT_TRUE(firewall_rule("VelmoraApp"));
  // An update on a workstation makes no copy and no shortcut.
  EXPECT_FALSE(has_line_starting("Realizado el backup"));
  EXPECT_FALSE(has_line_starting("Creando el acceso directo"));
}

TEST_F(NewServerRun, ANewInstallationOnTheCentralMachineInstallsTheServerAndTheShop) {
  publish();
  auto form = open("1", true);
  next(*form, "tab_inicio");
  start(*form);

  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  EXPECT_EQ(progress(), concat({2, 1, 3, 5, 8, 10, 20},
                               concat(kCentral, {50, 80, 82, 83, 85, 87, 90, 92, 95, 97, 99})));
  EXPECT_TRUE(host::state::Services(host()).is_running("Redarivorazi"));
  EXPECT_EQ(sql("SELECT valor FROM luskix.config WHERE clave = 'version'"), "inicial\n");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM mysql.user WHERE user = 'root' AND host = '%'"), "1\n");

  EXPECT_EQ(texts(kDatos + "USUARIOS.DBF", "NOMBRE"),
            (std::vector<std::string>{"LUSKWORK", "ADMIN", "OPERADOR"}));
  EXPECT_EQ(texts(kDatos + "DEPOSITOS.DBF", "NOMBRE"), (std::vector<std::string>{"General"}));
  EXPECT_EQ(texts(kDatos + "LISTAS_USUARIOS.DBF", "USUARIO"),
            (std::vector<std::string>{"001", "002", "003"}));
  // The shipped settings table replaced the created one, and the database use is on in it.
  EXPECT_EQ(texts(kDatos + "PARAMETROS.DBF", "NOMBRE"),
            (std::vector<std::string>{"mysql_habilitar", "empresa"}));
  EXPECT_TRUE(column_values(kDatos + "PARAMETROS.DBF", "L").at(0).value.logical());
  EXPECT_EQ(files().read_file(kDatos + "ventas_comprobantes.dbf"), "ventas types");
  EXPECT_FALSE(files().file_exists(kPrograma + "ventas_comprobantes.dbf"));
  EXPECT_FALSE(files().file_exists(kPrograma + "parametros.dbf"));
  EXPECT_TRUE(files().folder_exists(kPrograma + "backup"));
  EXPECT_FALSE(files().file_exists(kPrograma + "mysql-server.zip"));
  EXPECT_FALSE(files().file_exists(kPrograma + "base.sql"));
  EXPECT_TRUE(firewall_rule("VelmoraServer"));
  EXPECT_TRUE(firewall_rule("VelmoraApp"));
  EXPECT_TRUE(host::state::Shares(host().state()).find("velm_data"));
  EXPECT_TRUE(host::state::read_shortcut(files(), "C:\\Users\\operador\\Desktop\\velmora.lnk"));
  EXPECT_TRUE(host::state::Registry(host().state()).get(kDesinstalar, "UninstallString"));
}

TEST_F(NewServerRun, ATransitionMovesTheEarlierProductsTablesIntoTheDataFolder) {
  publish();
  testsupport::write_old_customers(files(), kPrograma + "CLIENTES.DBF", "Almacen Norte");
  testsupport::write_old_users(files(), kPrograma + "USUARIOS.DBF", encipher("propia"));
  files().write_file(kPrograma + "foxuser.dbf", "resources");
  files().write_file(kPrograma + "luskix.exe", "previous product");

  auto form = open("3", true);
  next(*form, "tab_inicio");
  next(*form, "tab_backup");
  box(*form, "tab_backupsql", "txtmysql_path")->clear();  // the shop used no server
  next(*form, "tab_backupsql");
  next(*form, "tab_mysql");
  start(*form);

  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  EXPECT_EQ(progress(), concat({2, 1, 3, 5, 8, 10, 20},
                               concat(kCentral, {50, 80, 82, 83, 85, 87, 90, 92, 95, 97, 99})));
  EXPECT_TRUE(host::state::Services(host()).is_running("mysql-velm"));
  EXPECT_EQ(sql("SELECT valor FROM luskix.config WHERE clave = 'version'"), "inicial\n");

  EXPECT_EQ(texts(kDatos + "CLIENTES.DBF", "NOMBRE"), (std::vector<std::string>{"Almacen Norte"}));
  EXPECT_TRUE(has_field(kDatos + "CLIENTES.DBF", "NOTAS"));
  EXPECT_FALSE(files().file_exists(kPrograma + "CLIENTES.DBF"));
  EXPECT_TRUE(files().file_exists(kDatos + "setup.dbf"));
  EXPECT_FALSE(files().file_exists(kPrograma + "setup.dbf"));
  EXPECT_TRUE(files().file_exists(kPrograma + "foxuser.dbf"));
  EXPECT_TRUE(files().file_exists(kPrograma + "config.dbf"));
  EXPECT_FALSE(files().file_exists(kPrograma + "luskix.exe"));
  // The users' passwords are reset, no default records are written.
  EXPECT_EQ(velmora::cryp(run_).desencriptar(velmora::text::trim(
                column_values(kDatos + "USUARIOS.DBF", "CLAVE").at(0).value.text())),
            test_host_.settings().initial_user_password.reveal());
  EXPECT_FALSE(files().file_exists(kDatos + "ventas_comprobantes.dbf"));
  EXPECT_TRUE(files().folder_exists(std::string(kBackup) + "01012027_103000"));
}

}  // namespace
