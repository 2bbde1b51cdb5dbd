#pragma once
// Fault-injection points for the tests: a test build stops the process at the point named by
// VELMORA_FAULT, as a crash or a kill would, so tests can check what such a stop leaves.
// "name" stops at the point's first pass, "name#N" at its N-th.
#if VELMORA_FAULT_INJECTION
#include <atomic>
#include <cstdlib>
#include <cstring>

#include <unistd.h>
#endif

namespace host {

inline void fault_point([[maybe_unused]] const char* name) {
#if VELMORA_FAULT_INJECTION
  const char* wanted = std::getenv("VELMORA_FAULT");
  if (wanted == nullptr) return;
  const std::size_t length = std::strlen(name);
  if (std::strncmp(wanted, name, length) != 0) return;
  if (wanted[length] == '\0') _exit(86);
  if (wanted[length] != '#') return;
  // Passes counted per process, over every point whose name was asked for.
  static std::atomic<long> passes{0};
  if (++passes == std::atol(wanted + length + 1)) _exit(86);
#endif
}

}  // namespace host
