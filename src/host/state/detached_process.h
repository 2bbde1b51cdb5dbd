#pragma once
// Processes that outlive their starter (running services). A process is known by its pid and
// its start time, so a pid that the system has handed to another process is never taken for it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::state {

struct ProcessId {
  int pid = 0;
  std::uint64_t start_time = 0;  // clock ticks after boot, from /proc
};

// Starts argv in a session of its own, detached from the caller (no zombie is left behind),
// with its output appended to `log_path`. Throws host::Error when it cannot be started.
ProcessId start_detached(const std::vector<std::string>& argv, const std::string& working_dir,
                         const std::string& log_path);

bool is_alive(const ProcessId& id);

// Asks the process group to end, waits up to `grace`, then kills it. True when it has ended.
bool terminate(const ProcessId& id, std::chrono::milliseconds grace);

}  // namespace host::state
