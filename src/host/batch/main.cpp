// velmora-cmd: the batch host, this system's stand-in for cmd.exe.
//   velmora-cmd /C <command line | batch file>
// The tool's settings come from VELMORA_SETTINGS; the Windows folder to start in from
// VELMORA_CURRENT_FOLDER (else the folder it was started in, else the program folder).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/batch/interpreter.h"
#include "host/batch/shell.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"

namespace {

int usage() {
  std::fputs("Usage: velmora-cmd /C <command line>\n", stderr);
  return 1;
}

void enter_start_folder(host::Host& host) {
  auto& files = host.files();
  if (const char* folder = std::getenv("VELMORA_CURRENT_FOLDER"); folder != nullptr && *folder) {
    if (files.folder_exists(folder)) return files.set_current_folder(folder);
  }
  std::error_code ec;
  auto here = std::filesystem::current_path(ec);
  if (ec) return;
  if (auto windows = files.windows_path(here.string())) files.set_current_folder(*windows);
}

// The caller reads the whole 32-bit status from here; the process status keeps its low byte.
// Programs started from here must not inherit the name, so it is taken out of the environment.
std::string take_status_file() {
  std::string file;
  if (const char* name = std::getenv(host::batch::kStatusVariable)) file = name;
  ::unsetenv(host::batch::kStatusVariable);
  return file;
}

void report_status(const std::string& file, int status) {
  if (!file.empty()) {
    if (std::FILE* out = std::fopen(file.c_str(), "w")) {
      std::fprintf(out, "%d\n", status);
      std::fclose(out);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string status_file = take_status_file();
  if (argc < 3) return usage();
  std::string option = argv[1];
  if (option != "/C" && option != "/c" && option != "/K" && option != "/k") return usage();
  std::string line = argv[2];
  for (int i = 3; i < argc; ++i) line += std::string(" ") + argv[i];

  try {
    auto settings = host::Settings::load(host::Settings::default_path());
    host::Host host(settings);
    enter_start_folder(host);
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    host::batch::Shell shell(host, ec ? host::batch::find_batch_program(settings) : self.string());
    auto commands = host::batch::standard_commands();
    host::batch::Interpreter interpreter(host, shell, commands);
    int status = interpreter.run_command_line(line);
    std::fflush(stdout);
    report_status(status_file, status);
    return status;
  } catch (const host::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    report_status(status_file, 1);
    return 1;
  }
}
