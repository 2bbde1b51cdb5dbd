// velmora-demo: a whole new installation with the wizard on a local demonstration set-up.
// With a display a person walks the real wizard (velmora-setup); without one the same run is
// made in this process with scripted answers, its result is printed and a picture of each page
// it showed is saved.
#include <QApplication>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "demo/demo_site.h"
#include "demo/headless_run.h"
#include "fixtures/test_host.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/state/services.h"

namespace {

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

// velmora-setup from the build tree with the demonstration's settings; waits for it to end.
int run_wizard(const std::string& settings_file) {
  const std::string program = testsupport::binary_dir() + "/src/temp/velmora-setup";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("VELMORA_SETTINGS", settings_file.c_str(), 1);
    ::unsetenv("VELMORA_KEEP_TEMP");
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    std::perror(program.c_str());
    ::_exit(127);
  }
  // A Ctrl-C in the terminal ends the wizard; this process stays to stop the servers.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The database server that the installation set up ends with the demonstration.
void stop_services(const std::string& settings_file) {
  const host::Settings settings = host::Settings::load(settings_file);
  const host::Host host(settings);
  const host::state::Services services(host);
  for (const auto& service : services.list())
    if (service.running) services.stop(service.name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velmora-demo <folder>   (wiped and made anew)\n";
    return 2;
  }
  // This process never puts a window on a screen: it draws the set-up's pictures and, without
  // a display, runs the wizard offscreen. The real wizard started for a person keeps the display.
  char platform[] = "-platform";
  char offscreen[] = "offscreen";
  int qt_argc = 3;
  char* qt_argv[] = {argv[0], platform, offscreen, nullptr};
  QApplication qt(qt_argc, qt_argv);
  demo::quiet_offscreen_notes();
  try {
    const demo::DemoSite site(argv[1]);
    std::cout << "demo: set-up in " << site.folder() << "\n"
              << "demo: download server ftp://127.0.0.1:" << site.ftp().port() << ", web service "
              << site.soap().base() << "\n"
              << "demo: settings " << site.settings_file() << "\n"
              << std::flush;
    if (has_display()) {
      std::cout << "demo: opening the wizard; answer \"Si\" to be the central machine\n"
                << std::flush;
      const int status = run_wizard(site.settings_file());
      stop_services(site.settings_file());
      return status;
    }
    std::cout << "demo: no display; the wizard runs offscreen with scripted answers\n"
              << std::flush;
    return demo::run_headless(site.settings_file(), site.folder() + "/servers",
                              site.folder() + "/screenshots");
  } catch (const std::exception& e) {
    std::cerr << "demo: " << e.what() << "\n";
    return 1;
  }
}
