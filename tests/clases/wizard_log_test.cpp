// The wizard's log file, status text and progress bar, and its size helpers.
#include <QPlainTextEdit>
#include <QProgressBar>

#include <functional>

#include "clases/wizard_fixture.h"
#include "host/codepage.h"

namespace {

using testsupport::kPrograma;

class WizardLog : public testsupport::WizardFixture {
 protected:
  WizardLog() { test_host_.clock().set({2025, 3, 5, 14, 10, 0, 0}); }
  velmora::frmUPDATE form_{run_};

  QPlainTextEdit* edit1() { return form_.findChild<QPlainTextEdit*>("Edit1"); }
  QProgressBar* bar() { return form_.findChild<QProgressBar*>("barra_progreso"); }
};

TEST_F(WizardLog, LinesAreDatedAppendedWithCrLfInCodePage1252AndShownWhole) {
  form_.carpeta_actual_sistema("C:\\Velmora");  // the backslash is added
  form_.registrar_log("Se descargo libreria de encriptado correctamente");
  test_host_.clock().set({2025, 3, 5, 9, 5, 7, 0});
  form_.registrar_log("instalación nueva");

  EXPECT_EQ(log_bytes(),
            "05/03/2025 14:10:00 - Se descargo libreria de encriptado correctamente\r\n"
            "05/03/2025 09:05:07 - instalaci\xF3n nueva\r\n");
  const QString shown = edit1()->toPlainText();
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("05/03/2025 09:05:07 - instalación nueva\n")))
      << shown.toStdString();
  EXPECT_EQ(edit1()->textCursor().position(), shown.size());
}

TEST_F(WizardLog, TheLogFollowsTheRunsFolderAndAMissingFolderWritesNothing) {
  form_.carpeta_actual_sistema(kPrograma);
  form_.registrar_log("uno");
  files().make_folder("C:\\Otra");
  form_.carpeta_actual_sistema("C:\\Otra\\");
  form_.registrar_log("dos");
  EXPECT_EQ(log_bytes(), "05/03/2025 14:10:00 - uno\r\n");
  EXPECT_EQ(log_bytes("C:\\Otra\\"), "05/03/2025 14:10:00 - dos\r\n");

  // No folder: the line is lost quietly and the box keeps what it showed.
  form_.carpeta_actual_sistema("C:\\NoExiste\\");
  EXPECT_NO_THROW(form_.registrar_log("tres"));
  EXPECT_FALSE(files().exists("C:\\NoExiste"));
  EXPECT_EQ(edit1()->toPlainText().toStdString(), "05/03/2025 14:10:00 - dos\n");
}

TEST_F(WizardLog, WithoutAFolderTheLogIsTheOneInTheCurrentFolder) {
  form_.carpeta_actual_sistema({});
  form_.registrar_log("sin carpeta");
  EXPECT_EQ(log_bytes(), "05/03/2025 14:10:00 - sin carpeta\r\n");
}

TEST_F(WizardLog, StatusTextGoesToTheLabelAndTheLogButNeverMovesTheBar) {
  form_.carpeta_actual_sistema(kPrograma);
  bar()->setRange(1, 99);
  bar()->setValue(2);
  form_.mostrar_estado("Descargando archivos", 50);
  auto* lblmensaje = form_.findChild<QLabel*>("lblmensaje");
  EXPECT_EQ(lblmensaje->text().toStdString(), "Descargando archivos");
  EXPECT_FALSE(lblmensaje->isHidden());
  EXPECT_EQ(bar()->value(), 2);
  EXPECT_EQ(log_bytes(), "05/03/2025 14:10:00 - Descargando archivos\r\n");
}

TEST_F(WizardLog, ProgressIgnoresZeroAndShowsAnythingAboveTheMaximumAsTheMaximum) {
  bar()->setRange(1, 99);
  bar()->setValue(2);
  struct Step {
    std::optional<int> value;
    int shown;
  };
  const Step steps[] = {{0, 2},   {1, 1},   {50, 50},  {std::nullopt, 50}, {0, 50},
                        {99, 99}, {45, 45}, {100, 99}, {250, 99}};
  for (const Step& step : steps) {
    form_.registrar_progreso(step.value);
    EXPECT_EQ(bar()->value(), step.shown) << step.value.value_or(-1);
  }
}

TEST_F(WizardLog, TheBoxAlwaysShowsWhatReadingTheWholeFileShows) {
  // What the box would show had it read the whole file now.
  auto whole_file = [&](const std::string& folder) {
    QPlainTextEdit fresh;
    fresh.setPlainText(QString::fromStdString(host::cp1252::to_utf8(log_bytes(folder))));
    return fresh.toPlainText().toStdString();
  };
  form_.carpeta_actual_sistema(kPrograma);
  const std::string log = kPrograma + "log_transicion.txt";
  struct Step {
    const char* what;
    std::function<void()> before;  // something done to the file before the next line
    std::string folder = kPrograma;
  };
  const Step steps[] = {
      {"first line", [] {}},
      {"second line", [] {}},
      {"a line another writer added", [&] { files().write_file(log, log_bytes() + "ajeno\r\n"); }},
      {"half a line end left by another writer",
       [&] { files().write_file(log, log_bytes() + "a medias\r"); }},
      {"a line end written in two pieces",
       [&] {
         files().write_file(log, log_bytes() + "en dos\r");
         form_.show_log_file();
         files().write_file(log, log_bytes() + "\n");
       }},
      {"a new, longer file of the same name",
       [&] { files().write_file(log, std::string(3000, 'x') + "\r\n"); }},
      {"a new, shorter file", [&] { files().write_file(log, "corto\r\n"); }},
      {"an emptied file", [&] { files().write_file(log, ""); }},
      {"another folder", [&] { files().make_folders("C:\\Otra"); }, "C:\\Otra\\"},
      {"back to the first folder", [] {}},
  };
  for (const Step& step : steps) {
    step.before();
    form_.carpeta_actual_sistema(step.folder);
    form_.registrar_log(step.what);
    EXPECT_EQ(edit1()->toPlainText().toStdString(), whole_file(step.folder)) << step.what;
    EXPECT_EQ(edit1()->textCursor().position(), edit1()->toPlainText().size()) << step.what;
  }
}

TEST_F(WizardLog, FolderSizesCountEveryLevelAndFreeSpaceFindsTheDrive) {
  EXPECT_EQ(form_.getfoldersize("C:\\NoExiste"), -1);
  files().make_folders("C:\\Medir\\a\\b");
  EXPECT_EQ(form_.getfoldersize("C:\\Medir"), 0);
  files().write_file("C:\\Medir\\uno.bin", std::string(512 * 1024, 'x'));
  files().write_file("C:\\Medir\\a\\b\\dos.bin", std::string(1024 * 1024, 'y'));
  files().write_file("C:\\Medir\\a\\tres.bin", std::string(512 * 1024, 'z'));
  EXPECT_DOUBLE_EQ(form_.getfoldersize("C:\\Medir"), 2.0);
  EXPECT_EQ(form_.getsubfoldersize({"C:\\Medir\\a"}), 1536u * 1024u);

  EXPECT_GT(form_.getfreespace("C:"), 0);
  EXPECT_GT(form_.getfreespace("C:\\"), 0);
  EXPECT_EQ(form_.getfreespace("Q:"), -1);
}

}  // namespace
