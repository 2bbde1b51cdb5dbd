/*
 * Keeps service registrations in the "services" state document and starts and stops the processes
 * behind them. Whether a service runs is worked out from its recorded process at each look, never
 * stored, so a process that ends on its own needs no update. set_start_type, start, stop and
 * remove go through change, which holds the state lock and first drops an entry that is deleted
 * and dead. start gets its arguments from program_of, records the detached process and then
 * watches it for a moment without the lock.
 */
#include "host/state/services.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "host/batch/words.h"
#include "host/error.h"
#include "host/host.h"
#include "host/state/detached_process.h"
#include "host/state/mariadb_service.h"
#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kDocument = "services";
constexpr std::chrono::seconds kStopGrace{30};
// A service whose process is gone this soon after its start has not started, as the service
// control manager tells a service that ends before it runs. Short, so that every start pays
// little for it; a fixed value, since no caller needs another.
constexpr std::chrono::milliseconds kStartGrace{500};
constexpr std::chrono::milliseconds kStartPoll{20};

std::string key_of(std::string_view name) {
  return winpath::lower(name);
}

ProcessId process_of(const nlohmann::json& entry) {
  // The start time goes with the pid because the system reuses pids. An entry never started gives
  // 0 and 0, which the callers count on is_alive to report as not running.
  return ProcessId{entry.value("pid", 0), entry.value("start_time", std::uint64_t{0})};
}

ServiceInfo info_of(const nlohmann::json& entry) {
  ServiceInfo info;
  info.name = entry.value("name", "");
  info.command_line = entry.value("command_line", "");
  info.start_type = start_type_from(entry.value("start_type", "auto")).value_or(StartType::kAuto);
  info.running = is_alive(process_of(entry));
  info.delete_pending = entry.value("delete_pending", false);
  return info;
}

// A service deleted while it ran is gone once its process has ended.
bool gone(const nlohmann::json& entry) {
  return entry.value("delete_pending", false) && !is_alive(process_of(entry));
}

}  // namespace

std::string_view to_text(StartType type) {
  switch (type) {
    case StartType::kAuto:
      return "auto";
    case StartType::kDemand:
      return "demand";
    case StartType::kDisabled:
      return "disabled";
  }
  return "auto";
}

std::optional<StartType> start_type_from(std::string_view text) {
  auto lower = winpath::lower(text);
  if (lower == "auto") return StartType::kAuto;
  if (lower == "demand") return StartType::kDemand;
  if (lower == "disabled") return StartType::kDisabled;
  return std::nullopt;
}

ServicePrograms standard_service_programs() {
  return {{{"mysqld", mariadb_service_program()}}};
}

Services::Services(const Host& host, ServicePrograms programs)
    : host_(host), programs_(std::move(programs)) {}

std::optional<ServiceInfo> Services::find(std::string_view name) const {
  auto doc = host_.state().read(kDocument);
  auto it = doc.find(key_of(name));
  if (it == doc.end() || gone(*it)) return std::nullopt;
  return info_of(*it);
}

bool Services::is_running(std::string_view name) const {
  auto info = find(name);
  return info && info->running;
}

std::vector<ServiceInfo> Services::list() const {
  std::vector<ServiceInfo> all;
  auto doc = host_.state().read(kDocument);
  for (const auto& [key, entry] : doc.items()) {
    if (!gone(entry)) all.push_back(info_of(entry));
  }
  return all;
}

int Services::install(std::string_view name, std::string_view command_line, StartType type) const {
  int result = 0;
  host_.state().update(kDocument, [&](nlohmann::json& doc) {
    auto key = key_of(name);
    // A deleted service still blocks its name while its process lives (1072); a plain registration
    // gives 1073, and one that is gone is overwritten.
    if (doc.contains(key) && !gone(doc[key])) {
      result = doc[key].value("delete_pending", false) ? kServiceMarkedForDelete : kServiceExists;
      return;
    }
    // The whole entry is replaced, so no pid or delete mark of an earlier registration is carried
    // over.
    doc[key] = {{"name", std::string(name)},
                {"command_line", std::string(command_line)},
                {"start_type", std::string(to_text(type))}};
  });
  return result;
}

int Services::change(std::string_view name, const Change& action) const {
  int result = 0;
  host_.state().update(kDocument, [&](nlohmann::json& doc) {
    auto it = doc.find(key_of(name));
    // A service marked for deletion whose process has ended is gone for good.
    if (it != doc.end() && gone(*it)) {
      doc.erase(it);
      it = doc.end();
    }
    // The action may erase the entry through doc, after which it must not use the iterator again.
    result = it == doc.end() ? kServiceDoesNotExist : action(doc, it);
  });
  return result;
}

int Services::set_start_type(std::string_view name, StartType type) const {
  return change(name, [&](nlohmann::json&, nlohmann::json::iterator it) {
    (*it)["start_type"] = std::string(to_text(type));
    return 0;
  });
}

std::optional<std::vector<std::string>> Services::program_of(
    const std::string& command_line) const {
  auto words = batch::split_texts(command_line);
  if (words.empty()) return std::nullopt;
  // "C:\velm\bin\MySQLd.exe" gives the stem "mysqld".
  auto stem = winpath::lower(winpath::stem(winpath::file_name(words.front())));
  for (const auto& [name, program] : programs_.by_name) {
    // A matching name decides alone: its nullopt is final and the file on disk is not tried.
    if (name == stem) return program(host_, words);
  }
  for (const auto& candidate : {words.front(), words.front() + ".exe"}) {
    std::string native;
    try {
      if (!host_.files().file_exists(candidate)) continue;
      native = host_.files().native(candidate);
    } catch (const Error&) {
      continue;
    }
    if (access(native.c_str(), X_OK) != 0) continue;
    std::vector<std::string> argv{native};
    // The native path takes the place of the first word; the remaining words follow unchanged.
    argv.insert(argv.end(), words.begin() + 1, words.end());
    return argv;
  }
  return std::nullopt;
}

int Services::start(std::string_view name) const {
  ProcessId started;
  // The lock is held from the running check until the pid is recorded, so two starts at once
  // cannot both launch the process.
  const int result = change(name, [&](nlohmann::json&, nlohmann::json::iterator it) {
    auto& entry = *it;
    if (is_alive(process_of(entry))) return kServiceAlreadyRunning;
    // change has already dropped an entry that was deleted and dead, so this is met only when the
    // process ended between that check and the one above.
    if (entry.value("delete_pending", false)) return kServiceMarkedForDelete;
    if (entry.value("start_type", "auto") == "disabled") return 1058;  // the service is disabled
    auto argv = program_of(entry.value("command_line", ""));
    if (!argv) return 2;  // the system cannot find the file specified
    auto logs = std::filesystem::path(host_.state().folder()) / "services";
    std::filesystem::create_directories(logs);
    auto working = std::filesystem::path((*argv)[0]).parent_path().string();
    try {
      started = start_detached(*argv, working, (logs / (key_of(name) + ".log")).string());
      entry["pid"] = started.pid;
      entry["start_time"] = started.start_time;
    } catch (const Error&) {
      return kServiceCannotStart;
    }
    return 0;
  });
  if (result != 0) return result;
  // Watched outside the state lock, so that others can read the state meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + kStartGrace;
  bool alive = is_alive(started);
  // With 500 ms of grace and a 20 ms poll a lasting start costs about half a second, while an
  // early end is noticed within about one poll.
  while (alive && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStartPoll);
    alive = is_alive(started);
  }
  if (alive) return 0;
  change(name, [&](nlohmann::json& doc, nlohmann::json::iterator it) {
    // Another process may have restarted the service since the lock was released; its newer pid
    // must stay.
    if (process_of(*it).pid == started.pid) {
      it->erase("pid");
      it->erase("start_time");
      if (it->value("delete_pending", false)) doc.erase(it);
    }
    return 0;
  });
  return kProcessTerminated;
}

int Services::stop(std::string_view name) const {
  return change(name, [&](nlohmann::json& doc, nlohmann::json::iterator it) {
    auto id = process_of(*it);
    if (!is_alive(id)) return kServiceNotActive;
    // The state lock stays held while terminate works with its 30 seconds, so other state calls
    // wait. On failure the entry keeps its pid and the service can be stopped again later.
    if (!terminate(id, kStopGrace))
      return 1061;  // the service cannot accept control messages at this time
    it->erase("pid");
    it->erase("start_time");
    // A removal asked for while the service ran is completed here.
    if (it->value("delete_pending", false)) doc.erase(it);
    return 0;
  });
}

int Services::remove(std::string_view name) const {
  return change(name, [&](nlohmann::json& doc, nlohmann::json::iterator it) {
    // A second removal while the process still lives reports 1072 instead of marking again.
    if (it->value("delete_pending", false)) return kServiceMarkedForDelete;
    // As on Windows, a running service is only marked; it goes when it stops.
    if (is_alive(process_of(*it))) {
      (*it)["delete_pending"] = true;
    } else {
      doc.erase(it);
    }
    return 0;
  });
}

}  // namespace host::state
