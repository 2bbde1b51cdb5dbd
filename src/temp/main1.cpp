// The program entry: the tool's settings, the host, the real dialogs and the wizard, then the
// start.
#include <QApplication>
#include <QGuiApplication>

#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/odbc/driver_registry.h"
#include "host/settings.h"
#include "run_context.h"
#include "temp/main1_start.h"
#include "ui/qt/qt_dialogs.h"
#include "wizard/update5.h"

namespace {

// Platforms that put no window on a screen: a message box there waits for nobody.
bool se_ven_ventanas() {
  const QString plataforma = QGuiApplication::platformName();
  return plataforma != "offscreen" && plataforma != "minimal";
}

// A start that cannot read its settings says why on standard error and, where a person can
// see it, in a message box. The texts name the file and the key, never a value.
int no_arranca(const std::string& motivo) {
  std::cerr << motivo << std::endl;
  if (se_ven_ventanas()) {
    auto same = [](const std::string& path) { return path; };
    ui::QtDialogs(same, same).message_box(motivo, ui::kIconStop, "Error");
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The three parameters of the command line are accepted and not used.
  QApplication qt(argc, argv);

  std::optional<host::Settings> settings;
  std::optional<host::Host> host;
  try {
    settings.emplace(host::Settings::load(host::Settings::default_path()));
    host.emplace(*settings);
  } catch (const std::exception& e) {
    return no_arranca(e.what());
  }
  // unixODBC reads its driver registration once per process: point it at the host's first.
  host::odbc::DriverRegistry::of(host->state()).make_current();
  ui::QtDialogs dialogs(
      [&host](const std::string& windows) { return host->files().native(windows); },
      [&host](const std::string& native) {
        return host->files().windows_path(native).value_or(native);
      });
  velmora::RunContext run(*host, dialogs);
  return velmora::main1(run, [&dialogs](velmora::RunContext& context) {
    velmora::frmUPDATE wizard(context);
    dialogs.set_parent(&wizard);
    // A refusal has shown its message already; closing the wizard in any way ends the program.
    if (wizard.Init()) wizard.exec();
    dialogs.set_parent(nullptr);
  });
}
