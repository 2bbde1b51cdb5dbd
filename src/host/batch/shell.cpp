#include "host/batch/shell.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/host.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The length of the first word, quotes included.
std::size_t first_word_length(std::string_view s) {
  std::size_t i = 0;
  bool quoted = false;
  while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
    if (s[i] == '"') quoted = !quoted;
    ++i;
  }
  return i;
}

bool names_cmd(std::string_view word) {
  std::string text;
  for (char c : word) {
    if (c != '"') text += c;
  }
  auto name = winpath::lower(winpath::file_name(text));
  return name == "cmd" || name == "cmd.exe";
}

// Windows exit statuses are 32 bits wide (9009, 1060); a process's status carries 8. The batch
// host writes its whole status into a file named by VELMORA_STATUS_FILE, read back here.
class StatusFile {
 public:
  StatusFile() {
    auto pattern = (std::filesystem::temp_directory_path() / "velmora-status-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      path_ = pattern;
    }
  }
  StatusFile(const StatusFile&) = delete;
  StatusFile& operator=(const StatusFile&) = delete;
  ~StatusFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  void pass_to(ProcessOptions& options) const {
    if (!path_.empty()) options.environment.emplace_back(kStatusVariable, path_);
  }
  // The whole status when the batch host ended by itself and wrote it.
  void apply(ProcessResult& result) const {
    if (path_.empty() || !result.started || result.timed_out) return;
    std::ifstream in(path_);
    long long status = 0;
    if (in >> status && static_cast<int>(status & 0xFF) == (result.exit_code & 0xFF)) {
      result.exit_code = static_cast<int>(status);
    }
  }

 private:
  std::string path_;
};

}  // namespace

std::string find_batch_program(const Settings& settings) {
  if (auto configured = settings.text("host.batch.program")) return *configured;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = self.parent_path() / "velmora-cmd";
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
#ifdef VELMORA_BUILD_BATCH_PROGRAM
  if (std::filesystem::exists(VELMORA_BUILD_BATCH_PROGRAM, ec)) return VELMORA_BUILD_BATCH_PROGRAM;
#endif
  return find_program("velmora-cmd");
}

Shell::Shell(const Host& host, std::string program) : host_(host), program_(std::move(program)) {}

Shell::Shell(const Host& host) : Shell(host, find_batch_program(host.settings())) {}

std::vector<std::string> Shell::argv_for_parameters(std::string_view parameters) const {
  auto rest = trim(parameters);
  // Switches before /C (/Q, /D, /S) change nothing here; /K runs as /C, as nothing waits for input.
  while (!rest.empty() && rest.front() == '/') {
    auto length = first_word_length(rest);
    auto option = winpath::lower(rest.substr(0, length));
    if (option == "/c" || option == "/k") {
      return {program_, "/C", std::string(trim(rest.substr(length)))};
    }
    rest = trim(rest.substr(length));
  }
  return {program_, "/C", std::string(rest)};
}

std::vector<std::string> Shell::argv(std::string_view command_line) const {
  auto line = trim(command_line);
  auto length = first_word_length(line);
  if (names_cmd(line.substr(0, length))) return argv_for_parameters(line.substr(length));
  return {program_, "/C", std::string(line)};
}

ProcessOptions Shell::options(std::string_view working_folder) const {
  ProcessOptions options;
  std::string folder = working_folder.empty() ? host_.files().current_folder()
                                              : host_.files().absolute(working_folder);
  options.working_dir = host_.files().native(folder);
  options.environment = {{"VELMORA_SETTINGS", host_.settings().file()},
                         {"VELMORA_CURRENT_FOLDER", winpath::add_backslash(folder)}};
  return options;
}

ProcessResult Shell::run(std::string_view command_line, std::string_view working_folder) const {
  return run_argv(argv(command_line), options(working_folder));
}

ProcessResult Shell::run_argv(const std::vector<std::string>& argv, ProcessOptions options) const {
  StatusFile status;
  status.pass_to(options);
  auto result = host_.processes().run(argv, options);
  status.apply(result);
  return result;
}

ProcessResult Shell::run_polled(std::string_view command_line, const std::function<void()>& pump,
                                std::string_view working_folder) const {
  StatusFile status;
  auto opts = options(working_folder);
  status.pass_to(opts);
  auto result = host_.processes().run_polled(argv(command_line), pump, opts);
  status.apply(result);
  return result;
}

bool Shell::start(std::string_view command_line, std::string_view working_folder) const {
  return host_.processes().start(argv(command_line), options(working_folder));
}

int Shell::start_elevated(std::string_view parameters) const {
  return host_.processes().start_elevated(argv_for_parameters(parameters), options({}));
}

ProcessResult Shell::run_elevated(std::string_view parameters) const {
  if (!host_.facts().administrator) {
    ProcessResult refused;
    refused.error = "Access is denied.";
    return refused;
  }
  return run_argv(argv_for_parameters(parameters), options({}));
}

}  // namespace host::batch
