// Whole runs of the wizard from the start button to its last page: a new installation on the
// central machine and on a workstation, an update and a transition, against the download
// server, the maker's web service and real database servers.
#include "clases/config.h"
#include "clases/cryp.h"
#include "wizard_sequence_fixture.h"

namespace sequencetest {
namespace {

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
  EXPECT_EQ(texts(kPrograma + "ventas_comprobantes.dbf", "NOMBRE"),
            std::vector<std::string>{"ventas"});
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
  EXPECT_EQ(texts(kDatos + "ventas_comprobantes.dbf", "NOMBRE"),
            std::vector<std::string>{"ventas"});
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
}  // namespace sequencetest
