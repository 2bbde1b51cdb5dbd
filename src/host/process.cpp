#include "host/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the child needs, prepared before fork: after it only async-signal-safe calls run.
struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;

  Launch(const std::vector<std::string>& command, const ProcessOptions& options)
      : program(find_program(command.empty() ? std::string() : command[0])), args(command) {
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      bool replaced = false;
      for (const auto& [name, value] : options.environment)
        replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
      if (!replaced) env.push_back(std::move(entry));
    }
    for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

[[noreturn]] void exec_child(const Launch& launch, const ProcessOptions& options, int report_fd) {
  ::setpgid(0, 0);
  if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) {
    int err = errno;
    (void)!::write(report_fd, &err, sizeof err);
    ::_exit(127);
  }
  int in = ::open(options.stdin_path.empty() ? "/dev/null" : options.stdin_path.c_str(), O_RDONLY);
  int out_flags = O_WRONLY | O_CREAT | (options.append_stdout ? O_APPEND : O_TRUNC);
  int out = ::open(options.stdout_path.empty() ? "/dev/null" : options.stdout_path.c_str(),
                   out_flags, 0644);
  if (in < 0 || out < 0) {
    int err = errno;
    (void)!::write(report_fd, &err, sizeof err);
    ::_exit(127);
  }
  ::dup2(in, 0);
  ::dup2(out, 1);
  if (options.stderr_to_stdout) {
    ::dup2(out, 2);
  } else {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
  }
  ::execve(launch.program.c_str(), const_cast<char* const*>(launch.argv.data()),
           const_cast<char* const*>(launch.envp.data()));
  int err = errno;
  (void)!::write(report_fd, &err, sizeof err);
  ::_exit(127);
}

// Reads the child's exec report: 0 when exec succeeded (the pipe closed empty).
int read_report(int fd) {
  int err = 0;
  ssize_t n;
  do {
    n = ::read(fd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == sizeof err ? err : 0;
}

int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ProcessResult run_child(const std::vector<std::string>& argv, const ProcessOptions& options,
                        std::chrono::milliseconds default_timeout,
                        const std::function<void()>* pump, std::chrono::milliseconds interval) {
  ProcessResult result;
  Launch launch(argv, options);
  if (launch.program.empty()) {
    result.error =
        "The system cannot find the file specified: " + (argv.empty() ? std::string() : argv[0]);
    return result;
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    result.error = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return result;
  }
  if (pid == 0) exec_child(launch, options, report[1]);
  ::close(report[1]);
  if (int err = read_report(report[0]); err != 0) {
    ::waitpid(pid, nullptr, 0);
    result.error = std::string("Cannot start ") + argv[0] + ": " + std::strerror(err);
    return result;
  }
  result.started = true;

  auto limit = options.timeout.value_or(default_timeout);
  auto deadline = Clock::now() + limit;
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.exit_code = decode_status(status);
      break;
    }
    auto now = Clock::now();
    if (now >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timed_out = true;
      result.exit_code = decode_status(status);
      result.error = "The program did not end within " + std::to_string(limit.count() / 1000) +
                     " s and was stopped";
      break;
    }
    if (pump && *pump) (*pump)();
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    auto wait =
        pump ? std::min(interval, remaining) : std::min(remaining, std::chrono::milliseconds(1000));
    if (pidfd >= 0) {
      pollfd pfd{pidfd, POLLIN, 0};
      ::poll(&pfd, 1, static_cast<int>(std::max<std::int64_t>(1, wait.count())));
    } else {
      std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(10)));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return result;
}

}  // namespace

std::string find_program(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos)
    return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

Processes::Processes(std::chrono::milliseconds default_timeout)
    : default_timeout_(default_timeout) {}

ProcessResult Processes::run(const std::vector<std::string>& argv,
                             const ProcessOptions& options) const {
  return run_child(argv, options, default_timeout_, nullptr, {});
}

ProcessResult Processes::run_polled(const std::vector<std::string>& argv,
                                    const std::function<void()>& pump,
                                    const ProcessOptions& options,
                                    std::chrono::milliseconds interval) const {
  return run_child(argv, options, default_timeout_, &pump, interval);
}

bool Processes::start(const std::vector<std::string>& argv, const ProcessOptions& options) const {
  Launch launch(argv, options);
  if (launch.program.empty()) return false;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  // Double fork: the program is re-parented to init, so nothing is left to reap here.
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (pid == 0) {
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    exec_child(launch, options, report[1]);
  }
  ::close(report[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  int err = read_report(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && err == 0;
}

int Processes::start_elevated(const std::vector<std::string>& argv,
                              const ProcessOptions& options) const {
  // The shell's convention: above 32 means started; 2 is "file not found".
  if (find_program(argv.empty() ? std::string() : argv[0]).empty()) return 2;
  return start(argv, options) ? 42 : 5;
}

}  // namespace host
