#include "host/state/detached_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/error.h"

namespace host::state {
namespace {

std::optional<std::uint64_t> start_time_of(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may hold blanks: fields follow the last ')'.
  auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  // Fields 4..21 come before starttime (field 22); we have read field 3.
  for (int i = 4; i <= 21; ++i) fields >> field;
  std::uint64_t start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

[[noreturn]] void fail_child(int report_fd, int code) {
  (void)!write(report_fd, &code, sizeof code);
  _exit(127);
}

}  // namespace

ProcessId start_detached(const std::vector<std::string>& argv, const std::string& working_dir,
                         const std::string& log_path) {
  if (argv.empty()) throw Error("No program to start");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw Error(std::string("pipe: ") + std::strerror(errno));
  pid_t middle = fork();
  if (middle < 0) {
    close(report[0]);
    close(report[1]);
    throw Error(std::string("fork: ") + std::strerror(errno));
  }
  if (middle == 0) {
    // The middle process starts the service and ends at once, so init reaps the service.
    close(report[0]);
    pid_t service = fork();
    if (service < 0) fail_child(report[1], errno);
    if (service > 0) {
      int ok = 0;
      (void)!write(report[1], &ok, sizeof ok);
      (void)!write(report[1], &service, sizeof service);
      _exit(0);
    }
    setsid();  // its own session and process group, so a stop reaches its children too
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    int in = open("/dev/null", O_RDONLY);
    int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0) fail_child(report[1], errno);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) fail_child(report[1], errno);
    execv(args[0], args.data());
    fail_child(report[1], errno);
  }
  close(report[1]);
  int status = 0;
  waitpid(middle, &status, 0);
  int code = 0;
  pid_t service = 0;
  ssize_t got = read(report[0], &code, sizeof code);
  if (got == sizeof code && code == 0) {
    got = read(report[0], &service, sizeof service);
    if (got != sizeof service) code = EIO;
  } else if (got != sizeof code) {
    code = EIO;
  }
  // After the middle process reported the pid, the service itself may still report a failed exec.
  if (code == 0) {
    int exec_error = 0;
    if (read(report[0], &exec_error, sizeof exec_error) == sizeof exec_error) code = exec_error;
  }
  close(report[0]);
  if (code != 0) throw Error("Cannot start " + argv[0] + ": " + std::strerror(code));
  auto start = start_time_of(service);
  return ProcessId{service, start.value_or(0)};
}

bool is_alive(const ProcessId& id) {
  if (id.pid <= 0) return false;
  auto start = start_time_of(id.pid);
  return start && *start == id.start_time;
}

bool terminate(const ProcessId& id, std::chrono::milliseconds grace) {
  if (!is_alive(id)) return true;
  kill(-id.pid, SIGTERM);
  kill(id.pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!is_alive(id)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-id.pid, SIGKILL);
  kill(id.pid, SIGKILL);
  for (int i = 0; i < 100 && is_alive(id); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !is_alive(id);
}

}  // namespace host::state
