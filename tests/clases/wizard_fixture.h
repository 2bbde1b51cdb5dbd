#pragma once
// A wizard on a temporary host: the start's globals and folders as the entry leaves them, the
// cipher component and the FTP transfer library in place, scripted dialogs, and helpers to
// click the wizard's links and read its log.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <string>

#include "clases/app.h"
#include "clases/ftp_transfer.h"
#include "clases/run_fixture.h"
#include "wizard/update5.h"

namespace testsupport {

// One QApplication for the whole test program, on the offscreen platform.
class QtEnvironment final : public testing::Environment {
 public:
  void SetUp() override {
    use_offscreen_qt();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[12] = "wizard_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

inline const std::string kPrograma = "C:\\Velmora\\";

class WizardFixture : public RunFixture {
 protected:
  explicit WizardFixture(TestHostOptions options = {}) : RunFixture(std::move(options)) {
    register_cryptor();
    create_globals();
    host().facts().administrator = true;
    run_.oapp->carpeta_exe = kPrograma;
    run_.oapp->carpeta_datos_sistema = kPrograma + "data\\";
    run_.oapp->carpeta_backup = kPrograma + "backup\\";
    run_.oapp->carpeta_temporal = kPrograma + "tmp\\";
    files().set_current_folder(kPrograma);
    run_.session().set_default_folder(kPrograma);
    test_host_.put_file("Velmora/" + std::string(velmora::ftp_transfer::archivo), "library");
  }

  // setup.dbf with one record of this kind of run (no record when `tipo` is empty).
  void make_setup(const std::string& tipo) {
    std::vector<Row> rows;
    if (!tipo.empty())
      rows.push_back({{"TIPO", std::string(tipo)},
                      {"CARPETA", std::string("  C:\\Luskix  ")},
                      {"CARPETADBF", std::string(" C:\\Luskix\\dbf ")},
                      {"ARCHIVOSQL", std::string("luskix.sql ")}});
    make_table(kPrograma + "setup.dbf",
               {text_column("TIPO", 1), text_column("CARPETA", 60), text_column("CARPETADBF", 60),
                text_column("ARCHIVOSQL", 60)},
               rows);
  }

  // A wizard after its opening steps; `abierto` tells whether it agreed to open.
  std::unique_ptr<velmora::frmUPDATE> abrir(bool* abierto = nullptr) {
    auto form = std::make_unique<velmora::frmUPDATE>(run_);
    const bool ok = form->Init();
    if (abierto) *abierto = ok;
    if (ok) form->show();  // the entry shows it modally; links act on shown pages only
    return form;
  }
  std::unique_ptr<velmora::frmUPDATE> abrir_tipo(const std::string& tipo, bool central) {
    make_setup(tipo);
    run_.plesequipocentral = central;
    bool ok = false;
    auto form = abrir(&ok);
    EXPECT_TRUE(ok);
    return form;
  }

  static QWidget* page(velmora::frmUPDATE& form, const char* name) {
    auto* frame = form.findChild<QStackedWidget*>("Pageframe2");
    return frame->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
  }
  static QLineEdit* box(velmora::frmUPDATE& form, const char* page_name, const char* name) {
    return page(form, page_name)->findChild<QLineEdit*>(name);
  }
  static QLabel* label(velmora::frmUPDATE& form, const char* page_name, const char* name) {
    return page(form, page_name)->findChild<QLabel*>(name);
  }
  // A click on a link of the page (" Cerrar " is lnk_cerrar, "Siguiente" lnk_siguiente...).
  static void click(velmora::frmUPDATE& form, const char* page_name, const char* name) {
    QWidget* target = page(form, page_name)->findChild<QWidget*>(name);
    ASSERT_NE(target, nullptr) << page_name << "/" << name;
    QTest::mouseClick(target, Qt::LeftButton);
  }

  std::string log_bytes(const std::string& folder = kPrograma) {
    const std::string path = folder + "log_transicion.txt";
    return files().file_exists(path) ? files().read_file(path) : std::string();
  }
};

}  // namespace testsupport
