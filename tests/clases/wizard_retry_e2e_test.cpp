// Whole runs that fail, are retried, run again or are stopped half-way: none loses the
// database service, the shop's data or the set-up table, and none ends on the success page
// when the database server, its data or the release did not arrive.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/fault.h"
#include "wizard_sequence_fixture.h"

namespace sequencetest {
namespace {

// Lines that tell a step of the database chain worked.
const std::vector<std::string> kServerSuccess = {
    "Se instalo el servidor sql ",
    "Se configuraron las credenciales de sql",
    "Se creo la base de datos",
    "Se configuraron los permisos para el usuario principal",
    "Restaurado el backup de la base sql",
};

// The shop's default rows once each: the three built-in users, one of each default record
// and one pair per price list and user.
class RetryRun : public NewServerRun {
 protected:
  explicit RetryRun(const std::string& more_toml = {}) : NewServerRun(more_toml) {}

  std::unique_ptr<velmora::frmUPDATE> new_installation() {
    auto form = open("1", true);
    next(*form, "tab_inicio");
    start(*form);
    return form;
  }
  // A transition through its pages, with the previous server's folder, password and
  // database and the two service names as given.
  std::unique_ptr<velmora::frmUPDATE> transition(const std::string& mysql_path,
                                                 const std::string& password,
                                                 const std::string& old_service,
                                                 const std::string& new_service) {
    auto form = open("3", true);
    next(*form, "tab_inicio");
    next(*form, "tab_backup");
    box(*form, "tab_backupsql", "txtmysql_path")->setText(QString::fromStdString(mysql_path));
    box(*form, "tab_backupsql", "txtpass")->setText(QString::fromStdString(password));
    next(*form, "tab_backupsql");
    box(*form, "tab_mysql", "txtservicio")->setText(QString::fromStdString(old_service));
    box(*form, "tab_mysql", "txtservicionew")->setText(QString::fromStdString(new_service));
    next(*form, "tab_mysql");
    start(*form);
    return form;
  }
  // "Reintentar" on the error page, then the pages again with what they hold.
  void retry(velmora::frmUPDATE& form, bool transition) {
    ASSERT_EQ(form.pagina_activa(), "tab_error");
    click(form, "tab_error", "lnk_reintentar");
    next(form, "tab_inicio");
    if (transition)
      for (const char* page : {"tab_backup", "tab_backupsql", "tab_mysql"}) next(form, page);
    start(form);
  }

  void expect_default_rows_once() {
    EXPECT_EQ(texts(kDatos + "USUARIOS.DBF", "NOMBRE"),
              (std::vector<std::string>{"LUSKWORK", "ADMIN", "OPERADOR"}));
    for (const char* table : {"DEPOSITOS", "LISTASDEPRECIOS", "VENDEDORES"})
      EXPECT_EQ(texts(kDatos + table + ".DBF", "NOMBRE").size(), 1u) << table;
    for (const char* table : {"ENTIDADES", "TIPOTURNO"})
      EXPECT_EQ(texts(kDatos + table + ".DBF", "NOMBRE").size(), 2u) << table;
    EXPECT_EQ(texts(kDatos + "LISTAS_USUARIOS.DBF", "USUARIO"),
              (std::vector<std::string>{"001", "002", "003"}));
  }
  // The service registered, running and not marked for deletion.
  void expect_service_running(const std::string& name) {
    const auto service = host::state::Services(host()).find(name);
    ASSERT_TRUE(service) << name;
    EXPECT_TRUE(service->running) << name;
    EXPECT_FALSE(service->delete_pending) << name;
  }
  void expect_database_and_grants() {
    EXPECT_EQ(sql("SELECT valor FROM luskix.config WHERE clave = 'version'"), "inicial\n");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mysql.user WHERE user = 'root' AND host = '%'"), "1\n");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mysql.user WHERE user = '' OR (user = 'root' AND "
                  "password = '')"),
              "0\n");
  }
  // The log lines after the first that starts with `line`; nullopt when there is none.
  std::optional<std::vector<std::string>> lines_after(const std::string& line) {
    const auto lines = log_lines();
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(line); });
    if (at == lines.end()) return std::nullopt;
    return std::vector<std::string>(at + 1, lines.end());
  }
};

// A socket that holds a port, as another program would.
class PortTaken {
 public:
  explicit PortTaken(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    held_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 4) == 0;
  }
  PortTaken(const PortTaken&) = delete;
  PortTaken& operator=(const PortTaken&) = delete;
  ~PortTaken() { ::close(fd_); }
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

TEST_F(RetryRun, AFailedDatabaseServerStepEndsOnTheErrorPageWithNoSuccessAfterIt) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<velmora::frmUPDATE>()> run;
    std::string failure;
  };
  const std::string other_server = "\"C:\\otro\\mysqld.exe\" mysql-velm";
  const std::vector<Case> cases = {
      {"a server package that did not download",
       [&] {
         for (const char* bits : {"win64", "win32"})
           std::filesystem::remove(
               ftp().native("/ftp/upload/mysql-server-" + std::string(bits) + ".zip"));
         return new_installation();
       },
       "No se descargo el programa SQL ... "},
      {"equal service names",
       [&] {
         // The previous server's registration, which nothing may delete.
         host::state::Services(host()).install("mysql-velm", other_server,
                                               host::state::StartType::kAuto);
         return transition("C:\\luskix\\mysql\\bin", "previa", "mysql-velm", "MYSQL-VELM");
       },
       "El servicio del nuevo servidor sql no puede llamarse igual que el del servidor anterior "
       "(MYSQL-VELM)"},
      {"a server that dies after its start",
       [&] {
         packages_.put_server_packages(ftp());
         const PortTaken port(server_port);
         EXPECT_TRUE(port.held());
         return new_installation();
       },
       "Se instalo mysql pero no se pudo iniciar el servicio Redarivorazi"},
  };
  publish();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = c.run();
    EXPECT_EQ(form->pagina_activa(), "tab_error");
    const auto after = lines_after(c.failure);
    ASSERT_TRUE(after) << log_bytes();
    for (const std::string& success : kServerSuccess)
      EXPECT_EQ(std::find(after->begin(), after->end(), success), after->end()) << success;
    form.reset();
    files().remove_file(kPrograma + "log_transicion.txt");
  }
  // The previous server's registration is as it was, and the refusal was shown.
  const auto previous = host::state::Services(host()).find("mysql-velm");
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->command_line, other_server);
  EXPECT_FALSE(previous->delete_pending);
  bool shown = false;
  for (const std::string& text : message_texts())
    shown = shown || text.starts_with("El servicio del nuevo servidor sql no puede llamarse");
  EXPECT_TRUE(shown);
}

TEST_F(RetryRun, AFailedRunKeepsWhatTheRetryNeedsAndTheRetryFinishes) {
  publish();
  soap().reply_text("test", "0");  // the release does not arrive
  auto form = new_installation();
  EXPECT_EQ(form->pagina_activa(), "tab_error");
  // No clean-up after a failed run: the wizard opens again, and the dump is still there.
  for (const char* kept : {"setup.dbf", "base.sql"})
    EXPECT_TRUE(files().file_exists(kPrograma + kept)) << kept;

  soap().reply_text("test", "1");
  retry(*form, false);
  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  EXPECT_TRUE(logged("El servicio Redarivorazi ya esta instalado, se usara el existente"))
      << log_bytes();
  expect_service_running("Redarivorazi");
  expect_database_and_grants();
  expect_default_rows_once();
  for (const char* gone : {"setup.dbf", "base.sql", "server_install.bat"})
    EXPECT_FALSE(files().file_exists(kPrograma + gone)) << gone;
}

TEST_F(RetryRun, ANewInstallationRunAgainOverItsRunningServerEndsWithItRunning) {
  publish();
  auto first = new_installation();
  ASSERT_EQ(first->pagina_activa(), "tab_ok") << log_bytes();
  first.reset();

  auto again = new_installation();
  EXPECT_EQ(again->pagina_activa(), "tab_ok") << log_bytes();
  EXPECT_TRUE(logged("El servicio Redarivorazi ya esta instalado, se usara el existente"));
  expect_service_running("Redarivorazi");
  expect_database_and_grants();
  expect_default_rows_once();
}

TEST_F(RetryRun, TheDefaultTablesGoIntoTheDataFolderAsWholeSetsAndNothingElseMoves) {
  publish();
  // The download server lacks one index; the data folder holds an older set of that table.
  std::filesystem::remove(ftp().native("/ftp/upload/transicion/compras_comprobantes.cdx"));
  files().make_folders(kDatos);
  testsupport::write_voucher_table(files(), kDatos + "compras_comprobantes.dbf", "older compras");
  const std::string old_dbf = files().read_file(kDatos + "compras_comprobantes.dbf");
  const std::string old_cdx = files().read_file(kDatos + "compras_comprobantes.cdx");
  // Files of the shop that merely share the start of a name.
  files().write_file(kPrograma + "tesoreria.dbf", "the shop's own table");
  files().write_file(kPrograma + "tesoreria2024.txt", "the shop's own notes");

  auto form = new_installation();
  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  EXPECT_EQ(files().read_file(kPrograma + "tesoreria.dbf"), "the shop's own table");
  EXPECT_EQ(files().read_file(kPrograma + "tesoreria2024.txt"), "the shop's own notes");
  EXPECT_FALSE(files().file_exists(kDatos + "tesoreria.dbf"));
  // A table whose index did not arrive keeps its old set, and its half download does not
  // stay where the product would find it before the data folder's.
  EXPECT_EQ(files().read_file(kDatos + "compras_comprobantes.dbf"), old_dbf);
  EXPECT_EQ(files().read_file(kDatos + "compras_comprobantes.cdx"), old_cdx);
  EXPECT_FALSE(files().file_exists(kPrograma + "compras_comprobantes.dbf"));
  EXPECT_TRUE(logged(
      "No se copio la tabla compras_comprobantes porque no se descargo compras_comprobantes.cdx"));
  // The others arrived whole and left the program folder.
  for (const char* kind : {"ventas", "tesoreria"}) {
    const std::string table = std::string(kind) + "_comprobantes";
    EXPECT_EQ(texts(kDatos + table + ".dbf", "NOMBRE"), std::vector<std::string>{kind});
    EXPECT_TRUE(files().file_exists(kDatos + table + ".cdx")) << kind;
    EXPECT_FALSE(files().file_exists(kPrograma + table + ".dbf")) << kind;
  }
}

// The previous installation's database server: a service of its own, whose database "virelo"
// holds the shop's customers and whose root has a password.
class TransitionRetry : public RetryRun {
 protected:
  static constexpr const char* kPreviousBin = "C:\\luskix\\mysql-server\\bin\\";
  static constexpr const char* kPreviousPassword = "previa";

  void previous_server() {
    files().make_folders(kPreviousBin);
    for (const char* program : {"mysqld.exe", "mysql.exe", "mysqldump.exe"})
      files().write_file(std::string(kPreviousBin) + program, "stand-in\r\n");
    const host::state::Services services(host());
    ASSERT_EQ(services.install("mysql", "\"" + std::string(kPreviousBin) + "mysqld.exe\" mysql",
                               host::state::StartType::kAuto),
              0);
    ASSERT_EQ(services.start("mysql"), 0);
    std::string out;
    ASSERT_TRUE(eventually([&] { return run_sql("SELECT 1", "", out); }, std::chrono::seconds(30)))
        << out;
    ASSERT_TRUE(
        run_sql("CREATE DATABASE virelo; CREATE TABLE virelo.clientes (nombre "
                "VARCHAR(40)); INSERT INTO virelo.clientes VALUES ('Almacen Norte'); "
                "SET PASSWORD FOR 'root'@'localhost' = PASSWORD('previa');",
                "", out))
        << out;
  }
};

// The retry's dump fails (the previous server is stopped by then); the first run's good dump
// must still be there to load.
TEST_F(TransitionRetry, ARetryAfterAFailureLoadsTheFirstRunsGoodDumpAndLosesNothing) {
  publish();
  previous_server();
  soap().reply_text("test", "0");  // the first run fails after the database chain
  auto form = transition(kPreviousBin, kPreviousPassword, "mysql", "mysql-velm");
  ASSERT_EQ(form->pagina_activa(), "tab_error");
  const std::string dump = std::string(kBackup) + "backup_virelo.sql";
  ASSERT_TRUE(files().file_exists(dump)) << log_bytes();
  const std::string good_dump = files().read_file(dump);
  EXPECT_EQ(sql("SELECT nombre FROM luskix.clientes"), "Almacen Norte\n");

  // The retry finds the previous server stopped by the first run: its dump fails, and the
  // first run's good dump is what it loads.
  soap().reply_text("test", "1");
  retry(*form, true);
  EXPECT_EQ(form->pagina_activa(), "tab_ok") << log_bytes();
  ASSERT_TRUE(files().file_exists(dump)) << log_bytes();
  EXPECT_EQ(files().read_file(dump), good_dump);
  const auto after_failed_dump = lines_after("No se realizo la copia de seguridad sql");
  ASSERT_TRUE(after_failed_dump) << log_bytes();
  EXPECT_NE(std::find(after_failed_dump->begin(), after_failed_dump->end(),
                      "Restaurado el backup de la base sql"),
            after_failed_dump->end());
  EXPECT_EQ(sql("SELECT nombre FROM luskix.clientes"), "Almacen Norte\n");
  expect_service_running("mysql-velm");
  EXPECT_FALSE(host::state::Services(host()).is_running("mysql"));
  EXPECT_TRUE(host::state::Services(host()).find("mysql"));
}

// A run stopped at a step, as a kill -9 would stop it, then a second run in a fresh process.
class KilledRun : public RetryRun, public testing::WithParamInterface<const char*> {
 protected:
  KilledRun()
      : RetryRun(
            "[host.facts]\nadministrator = true\ndesktop = \"C:\\\\Users\\\\operador\\\\"
            "Desktop\"\n") {}

  // The real start and wizard in a process of their own; its exit status.
  int run_process(const std::string& fault, const std::string& name) {
    host::ProcessOptions options;
    options.stdout_path = test_host_.root() + "/" + name + ".txt";
    if (!fault.empty()) options.environment.emplace_back("VELMORA_FAULT", fault);
    options.timeout = std::chrono::minutes(5);
    const auto result =
        host().processes().run({testsupport::binary_dir() + "/tests/demo/velmora-headless",
                                test_host_.settings_file(), test_host_.root()},
                               options);
    std::ifstream in(options.stdout_path);
    std::stringstream text;
    text << in.rdbuf();
    output_ += text.str();
    return result.exit_code;
  }
  std::string output_;
};

TEST_P(KilledRun, ASecondRunFinishesWithTheServiceTheDatabaseAndEachDefaultRowOnce) {
#if !VELMORA_FAULT_INJECTION
  GTEST_SKIP() << "built without fault points";
#endif
  publish();
  make_setup("1");
  ASSERT_EQ(run_process(GetParam(), "killed"), 86) << output_;
  ASSERT_EQ(run_process("", "second"), 0) << output_;
  EXPECT_NE(log_bytes().find("El servicio Redarivorazi ya esta instalado, se usara el existente"),
            std::string::npos);
  expect_service_running("Redarivorazi");
  expect_database_and_grants();
  expect_default_rows_once();
  EXPECT_FALSE(files().file_exists(kPrograma + "setup.dbf"));
}

INSTANTIATE_TEST_SUITE_P(AtThreePoints, KilledRun,
                         testing::Values("secuencia.instalar_mysql",
                                         "secuencia.configurar_usuario_root_mysql",
                                         "secuencia.copiar_bases_predeterminadas"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = std::string(info.param).substr(10);
                           std::erase(name, '_');
                           return name;
                         });

}  // namespace
}  // namespace sequencetest
