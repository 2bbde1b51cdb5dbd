#pragma once
// Windows command lines run through the batch host (velmora-cmd, the stand-in for cmd.exe):
// "cmd.exe /C x.bat", "cmd /c netsh ...", a batch file's quoted path, or a bare command. Each
// run is a real process with its exit status and the settings' time limit. The batch host
// finds the tool's settings through VELMORA_SETTINGS and starts in the given Windows folder.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/process.h"

namespace host {
class Host;
class Settings;
}  // namespace host

namespace host::batch {

class Shell {
 public:
  // `program`: the native path of velmora-cmd.
  Shell(const Host& host, std::string program);
  // Finds velmora-cmd: the setting "host.batch.program", else beside the running executable,
  // else in the build tree, else on PATH.
  explicit Shell(const Host& host);

  const std::string& program() const { return program_; }

  // The argument vector of the batch host for a Windows command line.
  std::vector<std::string> argv(std::string_view command_line) const;
  // The same for the parameters handed to cmd.exe ("/c netsh advfirewall ...").
  std::vector<std::string> argv_for_parameters(std::string_view parameters) const;

  // An empty working folder means the host's current folder.
  ProcessResult run(std::string_view command_line, std::string_view working_folder = {}) const;
  ProcessResult run_polled(std::string_view command_line, const std::function<void()>& pump,
                           std::string_view working_folder = {}) const;
  bool start(std::string_view command_line, std::string_view working_folder = {}) const;
  // ShellExecute's "runas" of cmd.exe with these parameters: above 32 when started.
  int start_elevated(std::string_view parameters) const;
  // Elevated and waited for: the program holds administrator rights already, so the command
  // runs with them; without them the platform refuses (not started).
  ProcessResult run_elevated(std::string_view parameters) const;

  ProcessOptions options(std::string_view working_folder) const;
  // Runs the batch host's argv and waits, with its whole exit status.
  ProcessResult run_argv(const std::vector<std::string>& argv, ProcessOptions options) const;

 private:
  const Host& host_;
  std::string program_;
};

std::string find_batch_program(const Settings& settings);

// The environment variable naming the file where the batch host leaves its whole exit status.
inline constexpr const char* kStatusVariable = "VELMORA_STATUS_FILE";

}  // namespace host::batch
