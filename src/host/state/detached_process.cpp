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

// What the middle process and the service report through the pipe: the service's pid, or the
// errno of a step that failed. Each message is one write, so messages never interleave.
struct Report {
  int pid = 0;
  int error = 0;
};

void send(int report_fd, Report report) {
  (void)!write(report_fd, &report, sizeof report);
}

[[noreturn]] void fail_child(int report_fd, int code) {
  send(report_fd, {0, code});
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
      send(report[1], {service, 0});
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
  // Messages until every writer is gone: the middle's pid, and an error from either process.
  int code = 0;
  pid_t service = 0;
  Report report_message;
  while (read(report[0], &report_message, sizeof report_message) == sizeof report_message) {
    if (report_message.error != 0) code = report_message.error;
    if (report_message.pid != 0) service = report_message.pid;
  }
  if (code == 0 && service == 0) code = EIO;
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
