#pragma once
// Windows services of the host: a registration (name, command line, start type) and, while it
// runs, a real process started on its own and recorded by pid and start time, so every process
// of the host (the program, the batch host) sees the same running state.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {
class Host;
}

namespace host::state {

enum class StartType { kAuto, kDemand, kDisabled };
std::string_view to_text(StartType type);                         // "auto", "demand", "disabled"
std::optional<StartType> start_type_from(std::string_view text);  // case-insensitive

struct ServiceInfo {
  std::string name;          // as registered
  std::string command_line;  // Windows command line of the service's program
  StartType start_type = StartType::kAuto;
  bool running = false;
  bool delete_pending = false;  // deleted while running: goes when it stops
};

// The platform's service control errors.
inline constexpr int kServiceDoesNotExist = 1060;
inline constexpr int kServiceAlreadyRunning = 1056;
inline constexpr int kServiceNotActive = 1062;
inline constexpr int kServiceExists = 1073;
inline constexpr int kServiceMarkedForDelete = 1072;
inline constexpr int kServiceCannotStart = 1053;
inline constexpr int kProcessTerminated = 1067;  // the service's process ended at its start

// Turns a service's command line into the argv of the program to run; nullopt when the
// command line names nothing runnable. Later components (the database server) add their own.
using ServiceProgram = std::function<std::optional<std::vector<std::string>>(
    const Host& host, const std::vector<std::string>& words)>;

// Programs with a name of their own ("mysqld"), tried before a plain executable on disk.
struct ServicePrograms {
  std::vector<std::pair<std::string, ServiceProgram>> by_name;  // lower-case file stem
};
ServicePrograms standard_service_programs();

class Services {
 public:
  explicit Services(const Host& host, ServicePrograms programs = standard_service_programs());

  std::optional<ServiceInfo> find(std::string_view name) const;  // names ignore case
  bool is_running(std::string_view name) const;

  // Each returns 0 or the platform's error number. A start whose process is gone within a
  // short grace time fails with kProcessTerminated and leaves the service stopped.
  int install(std::string_view name, std::string_view command_line, StartType type) const;
  int set_start_type(std::string_view name, StartType type) const;
  int start(std::string_view name) const;
  int stop(std::string_view name) const;
  int remove(std::string_view name) const;

  std::vector<ServiceInfo> list() const;

 private:
  // Runs `action` on the named service's entry under the state lock; 1060 when there is none.
  using Change = std::function<int(nlohmann::json& doc, nlohmann::json::iterator entry)>;
  int change(std::string_view name, const Change& action) const;
  std::optional<std::vector<std::string>> program_of(const std::string& command_line) const;

  const Host& host_;
  ServicePrograms programs_;
};

}  // namespace host::state
