// The provisioning steps on real tables: the machine configuration rebuilt, the built-in users,
// the default records, the settings switch and correction, and the clean-up of the program
// folder.
#include "clases/config.h"
#include "clases/cryp.h"
#include "clases/wizard_steps_fixture.h"
#include "host/codepage.h"
#include "host/state/mapped_drives.h"

namespace {

using testsupport::kDatos;
using testsupport::kPrograma;
using testsupport::Row;
using testsupport::text_column;

class WizardProvision : public testsupport::WizardSteps {
 protected:
  void parametros(const std::vector<std::string>& nombres) {
    files().make_folders(kDatos);
    std::vector<Row> rows;
    for (const std::string& nombre : nombres)
      rows.push_back({{"NOMBRE", xbase::Value(nombre)}, {"L", xbase::Value(false)}});
    make_table(kDatos + "PARAMETROS.DBF",
               {text_column("NOMBRE", 30), testsupport::column("L", xbase::FieldType::logical, 1)},
               rows);
  }
  std::vector<bool> switches() {
    std::vector<bool> out;
    for (const StoredRow& row : column_values(kDatos + "PARAMETROS.DBF", "L"))
      out.push_back(row.value.logical());
    return out;
  }
};

TEST_F(WizardProvision, TheConfigurationIsRebuiltFromTheFirstPageOnTheCentralMachine) {
  auto form = wizard("1", true);
  files().write_file(kPrograma + "config.dbf", "an earlier configuration, not a table");
  form->equipo_central_nombre = "SERVIDOR";
  form->equipo_central_user = "operador";
  form->equipo_central_password = "clave@1";
  form->crear_archivo_config();

  velmora::config leida(run_);
  leida.ubicacionarchivoconfig = kPrograma + "config.dbf";
  ASSERT_TRUE(leida.obtener_datos());
  EXPECT_EQ(leida.servername, "SERVIDOR");
  EXPECT_EQ(leida.serveruser, "operador");
  EXPECT_EQ(leida.serverpass, "clave@1");
  EXPECT_EQ(leida.unidadred, "");
  EXPECT_TRUE(leida.es_equipo_central());
}

TEST_F(WizardProvision, AWorkstationThatCannotReachTheCentralMachineStillGetsItsConfiguration) {
  auto form = wizard("1", false);
  form->equipo_central_nombre = "NOEXISTE";
  form->crear_archivo_config();

  velmora::config leida(run_);
  leida.ubicacionarchivoconfig = kPrograma + "config.dbf";
  ASSERT_TRUE(leida.obtener_datos());
  EXPECT_EQ(leida.servername, "NOEXISTE");
  EXPECT_FALSE(leida.es_equipo_central());
  EXPECT_TRUE(logged("No se pudo establecer una conexion de red con el equipo central"));
}

TEST_F(WizardProvision, LinkValuesThatCannotBeStoredKeepTheRoleAndAreLoggedWithTheReason) {
  struct Case {
    const char* what;
    std::string name, password, reason;
  };
  const Case cases[] = {
      {"a name wider than its field", std::string(21, 'S'), "clave",
       "El dato SERVERNAME no cabe en la tabla de configuración"},
      {"a password the cipher refuses", "CENTRAL", "clave\u2713",
       "El dato SERVERPASS contiene un carácter que no se puede cifrar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool central : {false, true}) {
      const std::string log = kPrograma + "log_transicion.txt";
      if (files().file_exists(log)) files().remove_file(log);
      auto form = wizard("1", central);
      form->equipo_central_nombre = c.name;
      form->equipo_central_user = "operador";
      form->equipo_central_password = c.password;
      form->crear_archivo_config();

      velmora::config leida(run_);
      leida.ubicacionarchivoconfig = kPrograma + "config.dbf";
      ASSERT_TRUE(leida.obtener_datos());
      EXPECT_EQ(leida.servidor, central ? "1" : "0");
      EXPECT_EQ(leida.servername, "");
      EXPECT_TRUE(logged("No se pudieron guardar los datos de conexion con el equipo central"));
      EXPECT_TRUE(logged(host::cp1252::from_utf8(c.reason)));  // the log is in code page 1252
      EXPECT_EQ(logged("No se pudo establecer una conexion de red con el equipo central"),
                !central);
      EXPECT_FALSE(files().file_exists(kPrograma + "conectar_red.bat"));
    }
  }
}

TEST_F(WizardProvision, AWorkstationWithoutTheCentralMachinesNameSaysSoAndMapsNothing) {
  auto form = wizard("1", false);
  form->equipo_central_nombre = "";
  form->crear_archivo_config();
  EXPECT_TRUE(logged("No se pudo establecer una conexion de red con el equipo central"));
  EXPECT_TRUE(logged("Debe indicar el nombre del equipo central"));
  EXPECT_TRUE(host::state::MappedDrives(host().state()).list().empty());
}

TEST_F(WizardProvision, ANewInstallationCreatesTheBuiltInUsersAndATransitionResetsThem) {
  product_tables();
  {
    auto form = wizard("1", true);
    form->crear_usuarios_sistema();
  }
  EXPECT_EQ(texts(kDatos + "USUARIOS.DBF", "NOMBRE"),
            (std::vector<std::string>{"LUSKWORK", "ADMIN", "OPERADOR"}));
  const std::string before = column_values(kDatos + "USUARIOS.DBF", "CLAVE")[1].value.text();
  // A user whose password was changed gets the initial one back on a transition.
  {
    const xbase::Environment env;
    xbase::Table table =
        xbase::Table::open(files(), kDatos + "USUARIOS.DBF", xbase::OpenMode::shared, env);
    table.go_to(2);
    table.replace("CLAVE", xbase::Value(encipher("otra")));
    table.close();
  }
  auto form = wizard("3", true);
  form->crear_usuarios_sistema();
  EXPECT_EQ(velmora::text::trim(column_values(kDatos + "USUARIOS.DBF", "CLAVE")[1].value.text()),
            velmora::text::trim(before));
  EXPECT_EQ(texts(kDatos + "USUARIOS.DBF", "NOMBRE").size(), 3u);
}

TEST_F(WizardProvision, TheUsersStepRaisesWhatItMeetsForTheSequenceToLog) {
  auto form = wizard("1", false);  // a workstation has no USUARIOS
  EXPECT_ANY_THROW(form->crear_usuarios_sistema());
}

TEST_F(WizardProvision, DefaultRecordsGoIntoEmptyTablesOnlyAndPairEveryListWithEveryUserOnce) {
  product_tables();
  // A deleted row does not count; a row of another name does.
  make_table(kDatos + "DEPOSITOS.DBF", {text_column("CODIGO", 3), text_column("NOMBRE", 30)},
             {{{"CODIGO", xbase::Value("9")}, {"NOMBRE", xbase::Value("Borrado")}}}, {1});
  make_table(kDatos + "VENDEDORES.DBF", {text_column("CODIGO", 3), text_column("NOMBRE", 30)},
             {{{"CODIGO", xbase::Value("007")}, {"NOMBRE", xbase::Value("Otro")}}});
  auto form = wizard("1", true);
  form->crear_usuarios_sistema();
  form->crear_entidades_predeterminadas();

  EXPECT_EQ(texts(kDatos + "DEPOSITOS.DBF", "NOMBRE"), (std::vector<std::string>{"General"}));
  EXPECT_EQ(texts(kDatos + "VENDEDORES.DBF", "NOMBRE"), (std::vector<std::string>{"Otro"}));
  EXPECT_EQ(texts(kDatos + "LISTASDEPRECIOS.DBF", "NOMBRE"), (std::vector<std::string>{"PUBLIC"}));
  EXPECT_EQ(texts(kDatos + "LISTASDEPRECIOS.DBF", "ABREV"), (std::vector<std::string>{"PUBL"}));
  EXPECT_TRUE(column_values(kDatos + "LISTASDEPRECIOS.DBF", "MOSTRAR")[0].value.logical());
  EXPECT_EQ(texts(kDatos + "ENTIDADES.DBF", "NOMBRE"),
            (std::vector<std::string>{"TARJETA CREDITO", "TARJETA DEBITO"}));
  EXPECT_EQ(texts(kDatos + "TIPOTURNO.DBF", "NOMBRE"),
            (std::vector<std::string>{"MAÑANA", "TARDE"}));
  EXPECT_EQ(texts(kDatos + "LISTAS_USUARIOS.DBF", "USUARIO"),
            (std::vector<std::string>{"001", "002", "003"}));
  EXPECT_EQ(texts(kDatos + "LISTAS_USUARIOS.DBF", "LISTA"),
            (std::vector<std::string>{"001", "001", "001"}));

  // A second run (a retry) writes no row again, the pairs included; a list added since gets
  // its pairs.
  {
    const xbase::Environment env;
    xbase::Table listas =
        xbase::Table::open(files(), kDatos + "LISTASDEPRECIOS.DBF", xbase::OpenMode::shared, env);
    listas.append({{"CODIGO", xbase::Value("002")}, {"NOMBRE", xbase::Value("MAYORISTA")}});
    listas.close();
  }
  form->crear_entidades_predeterminadas();
  EXPECT_EQ(texts(kDatos + "ENTIDADES.DBF", "NOMBRE").size(), 2u);
  EXPECT_EQ(texts(kDatos + "LISTAS_USUARIOS.DBF", "LISTA"),
            (std::vector<std::string>{"001", "001", "001", "002", "002", "002"}));
  EXPECT_EQ(log_bytes().find("crear_entidades"), std::string::npos);
}

TEST_F(WizardProvision, DefaultRecordsOnAWorkstationFailAtTheFirstTableAndSayWhy) {
  auto form = wizard("1", false);
  form->crear_entidades_predeterminadas();
  const std::string log = log_bytes();
  const auto at = log.find(" - crear_entidades: ");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("USE DEPOSITOS", at), std::string::npos) << log;
}

TEST_F(WizardProvision, TheSettingsCorrectionMarksNamesShorterThanThreeCharacters) {
  parametros({"", "ab", "abc", " x ", "mysql_habilitar"});
  auto form = wizard("2", true);
  form->corregir_parametros();
  std::vector<bool> deleted;
  for (const StoredRow& row : column_values(kDatos + "PARAMETROS.DBF", "NOMBRE"))
    deleted.push_back(row.deleted);
  EXPECT_EQ(deleted, (std::vector<bool>{true, true, false, true, false}));
}

TEST_F(WizardProvision, TheDatabaseSwitchTurnsOnTheFirstRowThatNamesIt) {
  parametros({"otro", "mysql_habilitar_remoto", "mysql_habilitar"});
  auto form = wizard("1", true);
  form->mysql_habilitar_en_velmora();
  EXPECT_EQ(switches(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(logged("mysql_habilitar: no se encuentra el parametro"));
}

TEST_F(WizardProvision, TheDatabaseSwitchLogsAMissingTableOrRowAndAWorkstationSkipsIt) {
  auto form = wizard("1", true);
  form->mysql_habilitar_en_velmora();
  EXPECT_TRUE(logged("mysql_habilitar: no se encuentra el archivo"));
  parametros({"otro"});
  form->mysql_habilitar_en_velmora();
  EXPECT_TRUE(logged("mysql_habilitar: no se encuentra el parametro"));

  parametros({"mysql_habilitar"});
  form->es_equipo_central = false;
  const std::string before = log_bytes();
  form->mysql_habilitar_en_velmora();
  EXPECT_EQ(switches(), (std::vector<bool>{false}));
  EXPECT_EQ(log_bytes(), before);
}

TEST_F(WizardProvision, TheCleanUpDeletesTheInstallationFilesAndKeepsTheProduct) {
  auto form = wizard("1", true);
  const std::vector<std::string> gone = {"mysql-server.zip",
                                         "server_install.bat",
                                         "install.BAT",
                                         "backup_transicion_luskix.sql",
                                         "base.sql",
                                         "viejo.bak",
                                         "luskix.exe",
                                         "luskwork.exe",
                                         "luskix2.exe",
                                         "luskwork_old.exe",
                                         "main1.fxp",
                                         "comenzar.prg",
                                         "x.tbk",
                                         "y.crb",
                                         "soapsdk.msi",
                                         "vcredist_x86.exe",
                                         "vcredist_x64.exe"};
  const std::vector<std::string> kept = {"velmora.exe", "config.dbf", "log_transicion.txt",
                                         "ftptransfer.dll", "cryptor.exe"};
  for (const auto& name : gone) files().write_file(kPrograma + name, "x");
  for (const auto& name : kept)
    if (!files().file_exists(kPrograma + name)) files().write_file(kPrograma + name, "x");
  files().make_folder(kPrograma + "scripts.bat");  // a folder of that shape stays

  form->borrar_archivos_post_instalacion();
  for (const auto& name : gone) EXPECT_FALSE(files().file_exists(kPrograma + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(files().file_exists(kPrograma + name)) << name;
  EXPECT_FALSE(files().file_exists(kPrograma + "setup.dbf"));
  EXPECT_TRUE(files().folder_exists(kPrograma + "scripts.bat"));
}

TEST_F(WizardProvision, TheFoldersAreMadeWhenMissingAndLeftAsTheyAre) {
  auto form = wizard("1", false);
  files().make_folder(kPrograma + "backup");
  files().write_file(kPrograma + "backup\\guardado.cab", "kept");
  form->carpeta_datos_crear();
  form->carpeta_backup_crear();
  EXPECT_TRUE(files().folder_exists(kDatos));
  EXPECT_EQ(files().read_file(kPrograma + "backup\\guardado.cab"), "kept");
}

}  // namespace
