// The wizard's opening steps: its refusals end the program before anything else is done, a
// normal opening presets every page for the kind of run and the role.
#include <QRadioButton>

#include "clases/update.h"
#include "clases/wizard_fixture.h"
#include "host/codepage.h"
#include "host/cryptor/cryptor.h"
#include "temp/main1_start.h"

namespace {

using testsupport::kPrograma;

class WizardOpening : public testsupport::WizardFixture {
 public:
  using WizardFixture::files;
  using WizardFixture::host;
  using WizardFixture::make_setup;

 protected:
  bool backup_folder_made() { return files().folder_exists("C:\\luskix\\BACKUP"); }
};

struct Refusal {
  const char* name;
  void (*arrange)(WizardOpening&);
  std::string message;
  int code;
  std::string title;
  std::string log_line;  // empty: none
  bool engine;
};

class WizardRefusal : public WizardOpening, public testing::WithParamInterface<Refusal> {};

TEST_P(WizardRefusal, ShowsItsMessageAndStopsBeforeTheFolders) {
  const Refusal& c = GetParam();
  c.arrange(*this);
  bool opened = true;
  auto form = abrir(&opened);
  EXPECT_FALSE(opened);
  // Beside the refusal only the status notes of a download the opening tried.
  std::vector<ui::DialogCall> boxes;
  for (const ui::DialogCall& call : dialogs_.calls()) {
    if (call.kind != "status") boxes.push_back(call);
  }
  ASSERT_EQ(boxes.size(), 1u);
  if (!c.message.empty()) {
    EXPECT_EQ(boxes[0].text, c.message);
  }
  EXPECT_EQ(boxes[0].code, c.code);
  EXPECT_EQ(boxes[0].title, c.title);
  EXPECT_EQ(form->oupdate != nullptr, c.engine);
  EXPECT_FALSE(backup_folder_made());
  const std::string log = log_bytes();
  if (!c.log_line.empty()) {
    EXPECT_TRUE(log.ends_with(" - " + host::cp1252::from_utf8(c.log_line) + "\r\n")) << log;
  }
  EXPECT_EQ(log.find("instalacion nueva"), std::string::npos);
  // A user without administrator rights sees the refusal after the first page was prepared.
  if (c.engine) {
    EXPECT_EQ(form->pagina_activa(), "tab_inicio");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opening, WizardRefusal,
    testing::Values(Refusal{"NoSetupTable", [](WizardOpening&) {},
                            "No se encuentra el archivo de configuración de la instalación", 48,
                            "Atención",
                            "No se encuentra el archivo de configuración de la instalación", false},
                    Refusal{"EmptySetupTable", [](WizardOpening& t) { t.make_setup(""); },
                            "El archivo de configuración esta vacio", 48, "Atención",
                            "El archivo de configuración esta vacio", false},
                    Refusal{"NoTransferLibrary",
                            [](WizardOpening& t) {
                              t.make_setup("2");
                              t.files().remove_file(kPrograma + "ftptransfer.dll");
                            },
                            "Falta ftptransfer.dll", 0, "", "", false},
                    // Until the component step joins, a missing cipher component stops the engine.
                    Refusal{"NoCipherComponent",
                            [](WizardOpening& t) {
                              t.make_setup("2");
                              t.host().com().unregister_class(host::Cryptor::kProgId);
                            },
                            "Class definition XITECHCRYPTOR.CRYPTOR is not found.", 48, "Atención",
                            "Class definition XITECHCRYPTOR.CRYPTOR is not found.", false},
                    Refusal{"NoAdministrator",
                            [](WizardOpening& t) {
                              t.make_setup("1");
                              t.host().facts().administrator = false;
                            },
                            "Debe ejecutar esta aplicación como Usuario Administrador de Windows",
                            48, "Atención", "", true}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(WizardOpening, ARefusedWizardEndsTheProgramThroughTheEntry) {
  // The start's steps, then the wizard the entry opens: the set-up table is missing.
  files().write_file(kPrograma + "log_transicion.txt", "previous run\r\n");
  dialogs_.answer(ui::kYes);  // the start asks for the role of a new installation
  int opened = 0;
  const int status = velmora::main1(run_, [&opened](velmora::RunContext& run) {
    velmora::frmUPDATE wizard(run);
    if (wizard.Init()) ++opened;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(run_.oapp, nullptr);  // the closing routine ran
  EXPECT_EQ(message_texts().back(),
            "No se encuentra el archivo de configuración de la instalación");
  EXPECT_EQ(log_bytes().find("previous run"), std::string::npos);
}

TEST_F(WizardOpening, ANewInstallationPresetsEveryPage) {
  auto form = abrir_tipo("1", true);
  EXPECT_TRUE(dialogs_.calls().empty());
  EXPECT_EQ(form->pagina_activa(), "tab_inicio");
  EXPECT_EQ(form->setup_tipo, 1);
  EXPECT_EQ(form->setup_carpeta, "C:\\Luskix");
  EXPECT_EQ(form->setup_carpetadbf, "C:\\Luskix\\dbf");
  EXPECT_EQ(form->setup_archivosql, "luskix.sql");
  EXPECT_EQ(form->carpeta_actual_sistema(), kPrograma);
  EXPECT_EQ(form->ftphost, "127.0.0.1");
  EXPECT_EQ(form->ftpuser, "velmora");
  EXPECT_EQ(form->ftppass, run_.settings.download_server.password);
  EXPECT_EQ(form->mysql_new_user, "root");
  EXPECT_EQ(form->mysql_new_pass, run_.settings.database_root_password);
  EXPECT_EQ(form->mysql_new_base, "luskix");
  EXPECT_EQ(form->unidad_sistema_operativo, "C:");
  EXPECT_EQ(form->carpeta_principal_app_velmora, "C:\\luskix\\");
  EXPECT_EQ(form->carpeta_final_app_velmora, "C:\\luskix\\gestion\\");
  EXPECT_EQ(form->carpeta_backup, "C:\\luskix\\BACKUP");
  EXPECT_TRUE(backup_folder_made());
  ASSERT_NE(form->oupdate, nullptr);
  EXPECT_EQ(form->oupdate->ocontainerform, form.get());

  for (const char* name : {"tab_backup", "tab_backupsql", "tab_mysql"})
    EXPECT_FALSE(page(*form, name)->isEnabled()) << name;
  EXPECT_EQ(label(*form, "tab_actualizar", "lbltexto")->text().toStdString(), "Instalar ahora");
  EXPECT_EQ(label(*form, "tab_actualizar", "lbltitulo")->text().toStdString(),
            "Vamos a comenzar la instalación de Velmora");
  EXPECT_EQ(label(*form, "tab_actualizar", "lblsubtitulo")->text().toStdString(),
            "Haz clic en el boton Instalar ahora ");

  struct Preset {
    const char* page;
    const char* box;
    std::string text;
  };
  const Preset presets[] = {
      {"tab_backup", "Text1", kPrograma},
      {"tab_backup", "Text2", kPrograma},
      {"tab_backup", "Text3", "C:\\luskix\\BACKUP\\"},
      {"tab_backupsql", "txtuser", "root"},
      {"tab_backupsql", "txtpass", run_.settings.database_root_password.reveal()},
      {"tab_backupsql", "txtbase", "virelo"},
      {"tab_backupsql", "txtmysql_path",
       "C:\\luskix\\gestion1\\MYSQL-5.5.24-WINX64\\mysql-5.5.24-winx64\\bin"},
      {"tab_backupsql", "txtcarpeta_destino", "C:\\luskix\\BACKUP"},
      {"tab_mysql", "txtservicio", "mysql"},
      {"tab_mysql", "txtservicionew", "mysql-velm"},
  };
  for (const Preset& p : presets)
    EXPECT_EQ(box(*form, p.page, p.box)->text().toStdString(), p.text) << p.page << "/" << p.box;
  EXPECT_EQ(box(*form, "tab_backupsql", "txtpass")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(box(*form, "tab_inicio", "txtpass")->echoMode(), QLineEdit::Password);

  const std::string log = log_bytes();
  const auto leidas = log.find(" - leidas las opciones del setup\r\n");
  const auto nueva = log.find(" - instalacion nueva\r\n");
  ASSERT_NE(leidas, std::string::npos) << log;
  ASSERT_NE(nueva, std::string::npos) << log;
  EXPECT_LT(leidas, nueva);
  // No secret of the settings reaches the log.
  for (const host::Secret* secret :
       {&run_.settings.download_server.password, &run_.settings.database_root_password})
    EXPECT_EQ(log.find(secret->reveal()), std::string::npos);
}

TEST_F(WizardOpening, AnUpdateKeepsTheServerPagesAndTheUpdateTexts) {
  auto form = abrir_tipo("2", true);
  for (const char* name : {"tab_backup", "tab_backupsql", "tab_mysql"})
    EXPECT_TRUE(page(*form, name)->isEnabled()) << name;
  EXPECT_EQ(label(*form, "tab_actualizar", "lbltexto")->text().toStdString(), "Actualizar ahora");
  EXPECT_EQ(log_bytes().find("instalacion nueva"), std::string::npos);
  EXPECT_TRUE(backup_folder_made());
}

TEST_F(WizardOpening, AWorkstationPresetByTheStartShowsTheCentralMachinesBoxesEmpty) {
  auto form = abrir_tipo("3", false);
  EXPECT_FALSE(form->es_equipo_central);
  auto* red = page(*form, "tab_inicio")->findChild<QRadioButton*>("Option2");
  EXPECT_TRUE(red->isChecked());
  EXPECT_FALSE(page(*form, "tab_inicio")->findChild<QWidget*>("cntdatos_central")->isHidden());
  for (const char* name : {"txtequipo", "txtusuario", "txtpass"})
    EXPECT_TRUE(box(*form, "tab_inicio", name)->text().isEmpty()) << name;
}

TEST_F(WizardOpening, AKindOfRunThatCannotBeReadIsLoggedAndTheStartsOneKept) {
  make_table(kPrograma + "setup.dbf", {testsupport::column("TIPO", xbase::FieldType::logical, 1)},
             {{{"TIPO", true}}});
  run_.pnsetup_tipo = 2;
  bool opened = false;
  auto form = abrir(&opened);
  EXPECT_TRUE(opened);
  EXPECT_EQ(form->setup_tipo, 2);
  const std::string log = log_bytes();
  EXPECT_NE(log.find(" - error la leer el setup\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" - leidas las opciones del setup\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(WizardOpening, TheEngineWritesItsStatusTextsThroughTheWizard) {
  auto form = abrir_tipo("2", true);
  form->oupdate->actualizar_estado_actualizacion("Verificando servidor FTP", 30);
  EXPECT_EQ(label(*form, "tab_estado", "lblmensaje")->text().toStdString(),
            "Verificando servidor FTP");
  EXPECT_NE(log_bytes().find(" - Verificando servidor FTP\r\n"), std::string::npos);
}

}  // namespace
