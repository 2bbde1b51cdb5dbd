/*
 * Checks two dialog classes that answer the same kind of calls: a scripted one, which takes its
 * answers from a queue and logs the calls, and a Qt one, run on the offscreen platform.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "fixtures/test_host.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/scripted_dialogs.h"

namespace {

using namespace std::chrono_literals;

TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsEachCall) {
  ui::ScriptedDialogs d;
  // One answer is queued and the first box uses it up, so the boxes after it show what happens on
  // an empty queue.
  d.answer(ui::kYes);
  EXPECT_EQ(d.message_box("Es la primer compu o equipo central en el que instala la aplicación ?",
                          ui::kAskYesNo, "Atención"),
            ui::kYes);
  // Without a queued answer the box's default button answers: No for 292.
  EXPECT_EQ(d.message_box("otra", ui::kAskYesNo, "Atención"), ui::kNo);
  EXPECT_EQ(d.message_box("ok", 64, "Éxito"), ui::kOk);
  EXPECT_EQ(d.message_box("t", 64, "x", 10ms), ui::kTimedOut);
  ASSERT_EQ(d.calls().size(), 4u);
  EXPECT_EQ(d.calls()[0].kind, "message_box");
  EXPECT_EQ(d.calls()[0].code, 292);
  EXPECT_EQ(d.calls()[0].title, "Atención");
  EXPECT_EQ(d.calls()[0].text,
            "Es la primer compu o equipo central en el que instala la aplicación ?");
}

TEST(ScriptedDialogs, PickersCancelWithoutAnAnswer) {
  ui::ScriptedDialogs d;
  d.answer_text("C:\\Luskix");
  EXPECT_EQ(d.pick_folder("c:\\luskix", "Seleccione la carpeta del cliente"), "C:\\Luskix");
  EXPECT_EQ(d.pick_folder("c:\\", "x"), std::nullopt);
  // Unlike the folder picker, an input box without a queued answer returns its initial text.
  EXPECT_EQ(d.input_box("p", "t", "inicial"), "inicial");
}

TEST(QtDialogs, AMessageBoxRunsOffscreenAndClosesOnItsTimeOut) {
  // Qt picks its platform when the QApplication is built, so this has to run first.
  testsupport::use_offscreen_qt();
  int argc = 1;
  char name[] = "ui_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ui::QtDialogs d([](const std::string& p) { return p; }, [](const std::string& p) { return p; });
  EXPECT_EQ(d.message_box("Proceso terminado", 64, "Éxito", 50ms), ui::kTimedOut);
  d.status("Descargando...", 1);
  d.pump();
}

}  // namespace
