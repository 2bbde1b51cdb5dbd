// The database server set-up of the central machine, whole: the driver from the download
// server, the server package registered by "mysqld --install" as the host's service (a real
// mariadbd), the first root password, the product's database, the grants and the load of the
// initial database. Also the service steps that need no server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fixtures/test_host.h"
#include "host/codepage.h"
#include "host/odbc/driver_registry.h"
#include "host/process.h"
#include "host/state/services.h"
#include "wizard_components_support.h"

namespace {

using testsupport::kPrograma;

// Where the new server listens: made before the host whose settings name it.
struct ServerPlace {
  testsupport::TempDir sockets_{"velmora-sock"};
  int port_ = testsupport::free_port();
  std::string server_settings() const {
    return "[mysql]\nsocket = \"" + sockets_.path() +
           "/mysqld.sock\"\nport = " + std::to_string(port_) + "\n";
  }
};

class WizardMysqlTest : protected ServerPlace, public testsupport::ComponentsFixture {
 protected:
  WizardMysqlTest() : ComponentsFixture(server_settings()) {}
  ~WizardMysqlTest() override {
    const host::state::Services services(host());
    for (const auto& service : services.list()) services.stop(service.name);
  }

  // A statement through the real client as root with the given password.
  std::string client(const std::string& sql, const std::string& password) {
    const std::string output = sockets_.path() + "/client.out";
    host::ProcessOptions options;
    options.stdout_path = output;
    options.environment.emplace_back("MYSQL_PWD", password);
    const auto result =
        host().processes().run({host::find_program("mariadb"), "--no-defaults",
                                "--socket=" + sockets_.path() + "/mysqld.sock", "--user=root",
                                "--batch", "--skip-column-names", "-e", sql},
                               options);
    std::string text;
    if (FILE* f = std::fopen(output.c_str(), "rb")) {
      char buffer[1024];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
      std::fclose(f);
    }
    return result.exit_code == 0 ? text : "failed: " + text;
  }
};

TEST_F(WizardMysqlTest, CentralMachineGetsItsServerPasswordDatabaseAndInitialData) {
  if (host::odbc::mariadb_driver_library().empty()) GTEST_SKIP() << "odbc-mariadb missing";
  packages_.put_driver(server());
  packages_.put_server_packages(server());
  packages_.put_base_sql(server());
  files().write_file(kPrograma + "aunzip32.dll", "library");
  host::odbc::DriverRegistry::of(host().state()).make_current();
  auto form = wizard();
  const std::string password = form->mysql_new_pass.reveal();

  ASSERT_TRUE(form->instalar_cliente_odbc());
  ASSERT_TRUE(form->instalar_mysql(""));
  EXPECT_EQ(files().read_file(kPrograma + "server_install.bat"),
            "cd \"C:\\Velmora\\mysql-server\\bin\\\"\r\nsc delete Redarivorazi\r\nmysqld --install "
            "Redarivorazi\r\nsc start Redarivorazi\r\n");
  EXPECT_EQ(form->mysql_path_nueva_instalacion, kPrograma + "mysql-server\\bin\\");
  EXPECT_TRUE(files().file_exists(kPrograma + "MYSQL-SERVER.ZIP"));
  EXPECT_TRUE(logged("Se instalo el servidor sql "));
  EXPECT_TRUE(form->servicio_esta_corriendo("redarivorazi"));

  ASSERT_TRUE(form->configurar_usuario_root_mysql());
  EXPECT_EQ(form->mysql_nombre_servicio_instalacion_nueva, "redarivorazi");
  EXPECT_TRUE(logged("Intentando conectar a la base ... intento 1"));
  EXPECT_TRUE(logged("Se configuraron las credenciales de sql"));
  EXPECT_EQ(client("SELECT 1", password), "1\n");
  // No root account keeps an empty password (the one for the machine's name included) and no
  // anonymous account is left: nobody logs in without the password.
  EXPECT_EQ(client("SELECT COUNT(*) FROM mysql.user WHERE user = '' OR (user = 'root' AND "
                   "password = '')",
                   password),
            "0\n");
  EXPECT_EQ(client("SELECT COUNT(*) FROM mysql.user WHERE user = 'root' AND host IN "
                   "('localhost', '127.0.0.1', '::1')",
                   password),
            "3\n");
  EXPECT_EQ(log_bytes().find(password), std::string::npos);

  EXPECT_TRUE(form->crear_base_datos_app());
  EXPECT_TRUE(logged("Se creo la base de datos"));
  // The database an earlier run made is the product's own: the chain goes on with it.
  EXPECT_TRUE(form->crear_base_datos_app());
  EXPECT_TRUE(logged("La base de datos luskix ya existe, se usara la existente"));

  EXPECT_TRUE(form->otorgar_todos_los_permisos());
  EXPECT_NE(client("SHOW GRANTS FOR 'root'@'%'", password).find("ALL PRIVILEGES"),
            std::string::npos);

  // A second run over the running server uses it as it is: nothing is deleted or registered
  // again, and root, whose password is set now, is still configured.
  const std::string batch = files().read_file(kPrograma + "server_install.bat");
  ASSERT_TRUE(form->instalar_mysql(""));
  EXPECT_TRUE(logged("El servicio Redarivorazi ya esta instalado, se usara el existente"));
  EXPECT_EQ(files().read_file(kPrograma + "server_install.bat"), batch);
  const auto service = host::state::Services(host()).find("Redarivorazi");
  ASSERT_TRUE(service);
  EXPECT_TRUE(service->running);
  EXPECT_FALSE(service->delete_pending);
  EXPECT_TRUE(form->configurar_usuario_root_mysql());
  EXPECT_EQ(client("SELECT 1", password), "1\n");

  form->restaurar_backup_sql(false);
  EXPECT_TRUE(logged("Restaurado el backup de la base sql"));
  EXPECT_EQ(client("SELECT valor FROM luskix.config", password), "inicial\n");
  // The restore's batch and the option file with the account are gone.
  EXPECT_TRUE(files().list(kPrograma + "tmp\\", "restore_*.*").empty());

  // A dump the client cannot load is reported, not passed off as restored, and the database
  // keeps what it held; so does a blank one, refused before anything.
  files().write_file(kPrograma + "roto.sql", "CREATE TABLE (;\n");
  EXPECT_FALSE(form->restaurar_backup_mysql(kPrograma + "roto.sql", "root", password, "luskix",
                                            form->mysql_path_nueva_instalacion));
  // The log is written in the product's code page.
  EXPECT_EQ(log_lines().back(),
            host::cp1252::from_utf8(
                "Error en la restauración: no se pudo cargar C:\\Velmora\\roto.sql en la base de "
                "datos luskix; la base de datos quedó como estaba"));
  files().write_file(kPrograma + "blanco.sql", " \r\n\r\n");
  EXPECT_FALSE(form->restaurar_backup_mysql(kPrograma + "blanco.sql", "root", password, "luskix",
                                            form->mysql_path_nueva_instalacion));
  EXPECT_EQ(log_lines().back(), "El archivo de respaldo no existe o no fue especificado.");
  EXPECT_EQ(client("SELECT valor FROM luskix.config", password), "inicial\n");
  EXPECT_TRUE(files().list(kPrograma + "tmp\\", "restore_*.*").empty());
}

TEST_F(WizardMysqlTest, ServiceStepsWithoutAServer) {
  auto form = wizard();
  form->mysql_nombre_servicio_instalacion_anterior.clear();
  EXPECT_FALSE(form->detener_servicio("mysql"));
  EXPECT_TRUE(logged("No se puede detener sql: no se recibio el nombre del servicio anterior"));

  form->mysql_nombre_servicio_instalacion_anterior = "mysql";
  EXPECT_TRUE(form->detener_servicio("nadie"));
  EXPECT_TRUE(logged("Se detuvo el servicio sql anterior !!!"));

  EXPECT_FALSE(form->borrar_servicio_windows("nadie"));
  EXPECT_TRUE(logged("No se pudo abrir el servicio especificado"));
  const host::state::Services services(host());
  ASSERT_EQ(services.install("mysql-velm", "\"C:\\otro\\mysqld.exe\" mysql-velm",
                             host::state::StartType::kAuto),
            0);
  host().facts().administrator = false;
  EXPECT_FALSE(form->borrar_servicio_windows("mysql-velm"));
  EXPECT_TRUE(logged("No se pudo abrir el Administrador de Servicios"));
  host().facts().administrator = true;
  EXPECT_TRUE(form->borrar_servicio_windows("MYSQL-VELM"));
  EXPECT_TRUE(logged("Servicio eliminado correctamente."));
  EXPECT_FALSE(services.find("mysql-velm"));

  // Without the server package nothing is unpacked and the step fails.
  EXPECT_FALSE(form->instalar_mysql("mysql-velm"));
  EXPECT_EQ(log_lines().back(), "No se descargo el programa SQL ... ");
  EXPECT_FALSE(logged("Se instalo el servidor sql "));
  EXPECT_FALSE(files().folder_exists(kPrograma + "mysql-server"));

  // The root step finds no running service.
  EXPECT_FALSE(form->configurar_usuario_root_mysql());
}

TEST_F(WizardMysqlTest, DumpNeedsEveryValueAndRestoreNeedsItsFile) {
  auto form = wizard();
  form->mysql_carpeta_destino_backup = "C:\\luskix\\BACKUP";
  form->mysql_user = "root";
  form->mysql_pass.clear();
  form->mysql_base = "virelo";
  form->mysql_path = "C:\\mysql\\bin";
  form->backup_sql();
  EXPECT_EQ(message_texts(), std::vector<std::string>{"Faltan datos"});
  EXPECT_EQ(form->mysql_archivo_destino_backup, "backup_virelo.sql");

  form->restaurar_backup_sql(true);
  EXPECT_TRUE(logged("Error, no se encuentra el archivo C:\\luskix\\BACKUP\\backup_virelo.sql"));
}

}  // namespace
