#pragma once
// Child processes, always started from an argument vector (never through a shell). Every wait
// has a time limit; a child past it is killed with its process group and reported as failed.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct ProcessOptions {
  std::string working_dir;  // native folder; empty keeps the caller's
  std::vector<std::pair<std::string, std::string>> environment;  // added to the caller's
  std::optional<std::chrono::milliseconds> timeout;              // default: the settings' limit
  std::string stdin_path;                                        // native file; empty = /dev/null
  std::string stdout_path;  // native file (truncated); empty = /dev/null
  bool append_stdout = false;
  bool stderr_to_stdout = true;
};

struct ProcessResult {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;  // exit status; 128 + signal when killed by one
  std::string error;   // why it did not start or did not end
  bool succeeded() const { return started && !timed_out && exit_code == 0; }
};

class Processes {
 public:
  explicit Processes(std::chrono::milliseconds default_timeout);

  // Runs hidden and waits for the exit status.
  ProcessResult run(const std::vector<std::string>& argv, const ProcessOptions& options = {}) const;
  // Runs and polls until it ends, calling pump between polls (keeps windows alive).
  ProcessResult run_polled(
      const std::vector<std::string>& argv, const std::function<void()>& pump,
      const ProcessOptions& options = {},
      std::chrono::milliseconds interval = std::chrono::milliseconds(100)) const;
  // Starts without waiting; true when the program could be started.
  bool start(const std::vector<std::string>& argv, const ProcessOptions& options = {}) const;
  // Starts elevated without waiting: a value above 32 when started, else a shell error code
  // (2: file not found, 5: access denied).
  int start_elevated(const std::vector<std::string>& argv,
                     const ProcessOptions& options = {}) const;

  std::chrono::milliseconds default_timeout() const { return default_timeout_; }

 private:
  std::chrono::milliseconds default_timeout_;
};

// Finds a program on PATH (or returns an absolute path as it is); empty when none.
std::string find_program(const std::string& name);

}  // namespace host
