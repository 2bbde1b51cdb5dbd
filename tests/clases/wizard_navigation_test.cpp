// The pages' roads for each kind of run and role, what each page stores, and the links.
#include <QRadioButton>

#include "clases/wizard_fixture.h"

namespace {

using testsupport::kPrograma;

class WizardNavigation : public testsupport::WizardFixture {
 protected:
  void choose(velmora::frmUPDATE& form, const char* option) {
    page(form, "tab_inicio")->findChild<QRadioButton*>(option)->click();
  }
  void type(velmora::frmUPDATE& form, const char* page_name, const char* name,
            const std::string& text) {
    box(form, page_name, name)->setText(QString::fromStdString(text));
  }
};

struct Road {
  const char* tipo;
  const char* option;  // Option1: central machine, Option2: workstation
  const char* after_first_page;
  bool central;
};

class WizardRoad : public WizardNavigation, public testing::WithParamInterface<Road> {};

TEST_P(WizardRoad, TheFirstPagesNextDependsOnTheKindOfRunAndTheRole) {
  const Road& road = GetParam();
  // The start decided the other role: the first page's choice wins.
  auto form = abrir_tipo(road.tipo, std::string(road.option) == "Option2");
  choose(*form, road.option);
  click(*form, "tab_inicio", "lnk_siguiente");
  EXPECT_EQ(form->pagina_activa(), road.after_first_page);
  EXPECT_EQ(form->es_equipo_central, road.central);
}

INSTANTIATE_TEST_SUITE_P(Roads, WizardRoad,
                         testing::Values(Road{"1", "Option1", "tab_actualizar", true},
                                         Road{"1", "Option2", "tab_actualizar", false},
                                         Road{"2", "Option1", "tab_backup", true},
                                         Road{"2", "Option2", "tab_actualizar", false},
                                         Road{"3", "Option1", "tab_backup", true},
                                         Road{"3", "Option2", "tab_actualizar", false}),
                         [](const testing::TestParamInfo<Road>& info) {
                           return std::string("Tipo") + info.param.tipo + info.param.option;
                         });

TEST_F(WizardNavigation, TheCentralMachinesRoadStoresEveryPageTrimmed) {
  auto form = abrir_tipo("3", true);
  files().make_folder("C:\\Anterior");
  type(*form, "tab_inicio", "txtequipo", "  SERVIDOR ");
  click(*form, "tab_inicio", "lnk_siguiente");
  ASSERT_EQ(form->pagina_activa(), "tab_backup");
  // The workstation's boxes are stored whatever the choice.
  EXPECT_EQ(form->equipo_central_nombre, "SERVIDOR");
  EXPECT_EQ(form->equipo_central_user, "");

  type(*form, "tab_backup", "Text1", " C:\\Anterior\\ ");
  type(*form, "tab_backup", "Text2", "C:\\Anterior\\data ");
  type(*form, "tab_backup", "Text3", " D:\\copia");
  click(*form, "tab_backup", "lnk_siguiente");
  ASSERT_EQ(form->pagina_activa(), "tab_backupsql");
  EXPECT_EQ(form->carpeta_actual_sistema(), "C:\\Anterior\\");
  EXPECT_EQ(form->carpeta_actual_datos, "C:\\Anterior\\data");
  EXPECT_EQ(form->carpeta_destino_backup, "D:\\copia");

  type(*form, "tab_backupsql", "txtpass", " clave ");
  type(*form, "tab_backupsql", "txtbase", "");
  click(*form, "tab_backupsql", "lnk_siguiente");
  ASSERT_EQ(form->pagina_activa(), "tab_mysql");
  EXPECT_EQ(form->mysql_path,
            "C:\\luskix\\gestion1\\MYSQL-5.5.24-WINX64\\mysql-5.5.24-winx64\\bin");
  EXPECT_EQ(form->mysql_user, "root");
  EXPECT_EQ(form->mysql_pass, "clave");
  EXPECT_EQ(form->mysql_base, "");
  EXPECT_EQ(form->mysql_carpeta_destino_backup, "C:\\luskix\\BACKUP");
  EXPECT_EQ(form->mysql_archivo_destino_backup, "backup_transicion_luskix.sql");

  type(*form, "tab_mysql", "txtservicio", " MySQL55 ");
  click(*form, "tab_mysql", "lnk_siguiente");
  EXPECT_EQ(form->pagina_activa(), "tab_actualizar");
  EXPECT_EQ(form->mysql_nombre_servicio_instalacion_anterior, "MySQL55");
  EXPECT_EQ(form->mysql_nombre_servicio_instalacion_nueva, "mysql-velm");

  // From here on the log is the one in the folder given on the backup page.
  form->registrar_log("en la carpeta anterior");
  EXPECT_NE(log_bytes("C:\\Anterior\\").find(" - en la carpeta anterior\r\n"), std::string::npos);
  EXPECT_EQ(log_bytes().find("en la carpeta anterior"), std::string::npos);
}

TEST_F(WizardNavigation, TheBackupPageRefusesAnEmptyBoxAndStays) {
  auto form = abrir_tipo("2", true);
  click(*form, "tab_inicio", "lnk_siguiente");
  for (const char* name : {"Text1", "Text2", "Text3"}) {
    SCOPED_TRACE(name);
    const QString kept = box(*form, "tab_backup", name)->text();
    type(*form, "tab_backup", name, "   ");
    dialogs_.clear();
    click(*form, "tab_backup", "lnk_siguiente");
    EXPECT_EQ(form->pagina_activa(), "tab_backup");
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].text, "Debe indicar todos los datos");
    EXPECT_EQ(dialogs_.calls()[0].code, 0);
    EXPECT_EQ(dialogs_.calls()[0].title, "");
    box(*form, "tab_backup", name)->setText(kept);
  }
}

TEST_F(WizardNavigation, BackLinksOfACentralMachine) {
  auto form = abrir_tipo("2", true);
  struct Hop {
    const char* from;
    const char* link;
    const char* to;
  };
  const Hop hops[] = {
      {"tab_backup", "lnk_atras", "tab_inicio"},
      {"tab_backupsql", "lnk_atras", "tab_backup"},
      {"tab_mysql", "lnk_atras", "tab_backupsql"},
      {"tab_actualizar", "lnk_atras", "tab_restaurar"},
      {"tab_restaurar", "lnk_atras", "tab_mysql"},
      {"tab_restaurar", "lnk_restaurar", "tab_actualizar"},
      {"tab_estado", "lnk_atras", "tab_actualizar"},
      {"tab_error", "lnk_reintentar", "tab_inicio"},
  };
  click(*form, "tab_inicio", "lnk_siguiente");  // es_equipo_central comes from the first page
  for (const Hop& hop : hops) {
    form->activar_tab(hop.from);
    click(*form, hop.from, hop.link);
    EXPECT_EQ(form->pagina_activa(), hop.to) << hop.from << " " << hop.link;
  }
}

TEST_F(WizardNavigation, AWorkstationGoesBackToTheFirstPage) {
  auto form = abrir_tipo("2", false);
  click(*form, "tab_inicio", "lnk_siguiente");
  ASSERT_EQ(form->pagina_activa(), "tab_actualizar");
  click(*form, "tab_actualizar", "lnk_atras");
  EXPECT_EQ(form->pagina_activa(), "tab_inicio");
}

TEST_F(WizardNavigation, OnANewInstallationTheRestorePageLeadsBackToTheFirstPage) {
  auto form = abrir_tipo("1", true);
  click(*form, "tab_inicio", "lnk_siguiente");
  click(*form, "tab_actualizar", "lnk_atras");
  ASSERT_EQ(form->pagina_activa(), "tab_restaurar");
  click(*form, "tab_restaurar", "lnk_atras");
  EXPECT_EQ(form->pagina_activa(), "tab_inicio");  // tab_mysql is disabled
}

TEST_F(WizardNavigation, TheRestorePageShowsTheNewServersFolderAndStoresIt) {
  auto form = abrir_tipo("3", true);
  form->mysql_path_nueva_instalacion = "  C:\\luskix\\gestion\\mysql\\bin ";
  form->activar_tab("tab_restaurar");
  EXPECT_EQ(box(*form, "tab_restaurar", "txtmysql_path")->text().toStdString(),
            "C:\\luskix\\gestion\\mysql\\bin");
  type(*form, "tab_restaurar", "txtmysql_path", " C:\\otra\\bin ");
  click(*form, "tab_restaurar", "lnk_restaurar");
  EXPECT_EQ(form->mysql_path_nueva_instalacion, "C:\\otra\\bin");
  EXPECT_EQ(form->pagina_activa(), "tab_actualizar");
}

TEST_F(WizardNavigation, PagesAreFoundByNameWhateverTheCase) {
  auto form = abrir_tipo("2", true);
  form->activar_tab("TAB_OK");
  EXPECT_EQ(form->pagina_activa(), "tab_ok");
  form->activar_tab("tab_nada");
  EXPECT_EQ(form->pagina_activa(), "tab_ok");
}

TEST_F(WizardNavigation, ARetryStartsAgainWithThePreviousValues) {
  auto form = abrir_tipo("2", false);
  choose(*form, "Option2");
  type(*form, "tab_inicio", "txtequipo", "CENTRAL");
  type(*form, "tab_inicio", "txtusuario", "admin");
  type(*form, "tab_inicio", "txtpass", "secreta");
  click(*form, "tab_inicio", "lnk_siguiente");
  EXPECT_EQ(form->equipo_central_password, "secreta");
  form->activar_tab("tab_error");
  click(*form, "tab_error", "lnk_reintentar");
  EXPECT_EQ(form->pagina_activa(), "tab_inicio");
  EXPECT_EQ(box(*form, "tab_inicio", "txtequipo")->text().toStdString(), "CENTRAL");
  EXPECT_EQ(form->equipo_central_user, "admin");
}

TEST_F(WizardNavigation, TheRoleOptionShowsAndHidesTheCentralMachinesBoxes) {
  auto form = abrir_tipo("1", true);
  auto* container = page(*form, "tab_inicio")->findChild<QWidget*>("cntdatos_central");
  EXPECT_TRUE(container->isHidden());
  choose(*form, "Option2");
  EXPECT_FALSE(container->isHidden());
  choose(*form, "Option1");
  EXPECT_TRUE(container->isHidden());
}

TEST_F(WizardNavigation, FolderButtonsPutThePickedFolderIntoTheirBox) {
  auto form = abrir_tipo("2", true);
  dialogs_.answer_text("D:\\Sistema");
  click(*form, "tab_backup", "cmd_Text1");
  EXPECT_EQ(box(*form, "tab_backup", "Text1")->text().toStdString(), "D:\\Sistema");
  ASSERT_EQ(dialogs_.calls().back().kind, "pick_folder");
  EXPECT_EQ(dialogs_.calls().back().text, "Seleccione una carpeta");
  EXPECT_EQ(dialogs_.calls().back().title, "C:\\");
  // A cancelled picker keeps the box.
  click(*form, "tab_backup", "cmd_Text1");
  EXPECT_EQ(box(*form, "tab_backup", "Text1")->text().toStdString(), "D:\\Sistema");
  EXPECT_EQ(box(*form, "tab_backup", "Text1")->maxLength(), 180);

  dialogs_.answer_text("C:\\dump.sql");
  click(*form, "tab_restaurar", "cmd_txtbackup");
  EXPECT_EQ(box(*form, "tab_restaurar", "txtbackup")->text().toStdString(), "C:\\dump.sql");
  EXPECT_EQ(dialogs_.calls().back().text, "Seleccione el backup");
  // A pattern, as the other file pickers give it: "sql" alone would name a file.
  EXPECT_EQ(dialogs_.calls().back().title, "|*.sql");
}

TEST_F(WizardNavigation, TheStartButtonShowsTheStatusPageFromAnyOfItsParts) {
  for (const char* part : {"btnActualizar", "lbltexto", "imgactualizar"}) {
    SCOPED_TRACE(part);
    auto form = abrir_tipo("1", true);
    form->activar_tab("tab_actualizar");
    QWidget* target = page(*form, "tab_actualizar")->findChild<QWidget*>(part);
    // The label and the icon pass their clicks to the button area underneath.
    const bool passes_on = target->testAttribute(Qt::WA_TransparentForMouseEvents);
    QTest::mouseClick(passes_on ? target->parentWidget() : target, Qt::LeftButton, {},
                      passes_on ? target->geometry().center() : target->rect().center());
    // The run went through the status page to its end: without a download server, the error.
    EXPECT_EQ(form->pagina_activa(), "tab_error");
    EXPECT_FALSE(form->en_ejecucion());
  }
}

TEST_F(WizardNavigation, WhileARunGoesTheWizardNeitherClosesNorStartsAgain) {
  auto form = abrir_tipo("2", true);
  {
    const velmora::frmUPDATE::Ejecucion ejecucion(*form);
    form->activar_tab("tab_estado");
    click(*form, "tab_estado", "lnk_cerrar");
    form->close();  // the window's close box
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    click(*form, "tab_estado", "lnk_atras");
    EXPECT_EQ(form->pagina_activa(), "tab_estado");
    form->activar_tab("tab_actualizar");
    click(*form, "tab_actualizar", "btnActualizar");
    EXPECT_EQ(form->pagina_activa(), "tab_actualizar");
  }
  click(*form, "tab_actualizar", "lnk_cerrar");
  EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardNavigation, CerrarClosesTheWizard) {
  auto form = abrir_tipo("2", true);
  click(*form, "tab_inicio", "lnk_cerrar");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(WizardNavigation, OpeningTheProductClosesTheWizardAndSaysWhenItCannotStart) {
  auto form = abrir_tipo("2", true);
  form->activar_tab("tab_ok");
  click(*form, "tab_ok", "lnk_abrir");
  EXPECT_FALSE(form->isVisible());
  // No product's executable on this host: the wizard says so before it closes.
  EXPECT_EQ(dialogs_.calls().size(), 1u);
}

}  // namespace
