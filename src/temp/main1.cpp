// The program entry: the tool's settings, the host, the real dialogs and the wizard, then the
// start.
#include <QApplication>

#include <optional>
#include <string>

#include "host/error.h"
#include "host/host.h"
#include "host/odbc/driver_registry.h"
#include "host/settings.h"
#include "run_context.h"
#include "temp/main1_start.h"
#include "ui/qt/qt_dialogs.h"
#include "wizard/update5.h"

int main(int argc, char** argv) {
  // The three parameters of the command line are accepted and not used.
  QApplication qt(argc, argv);

  std::optional<host::Settings> settings;
  try {
    settings.emplace(host::Settings::load(host::Settings::default_path()));
  } catch (const host::Error& e) {
    // No host yet: the message names the settings file, so paths pass as they are.
    auto same = [](const std::string& path) { return path; };
    ui::QtDialogs(same, same).message_box(e.what(), ui::kIconStop, "Error");
    return 1;
  }
  host::Host host(*settings);
  // unixODBC reads its driver registration once per process: point it at the host's first.
  host::odbc::DriverRegistry::of(host.state()).make_current();
  ui::QtDialogs dialogs(
      [&host](const std::string& windows) { return host.files().native(windows); },
      [&host](const std::string& native) {
        return host.files().windows_path(native).value_or(native);
      });
  velmora::RunContext run(host, dialogs);
  return velmora::main1(run, [&dialogs](velmora::RunContext& context) {
    velmora::frmUPDATE wizard(context);
    dialogs.set_parent(&wizard);
    // A refusal has shown its message already; closing the wizard in any way ends the program.
    if (wizard.Init()) wizard.exec();
    dialogs.set_parent(nullptr);
  });
}
