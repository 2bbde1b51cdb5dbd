#pragma once
// Fault-injection points for the tests: a test build stops the process at the point named by
// VELMORA_FAULT, as a crash or a kill would, so tests can check what such a stop leaves.
#if VELMORA_FAULT_INJECTION
#include <cstdlib>
#include <cstring>

#include <unistd.h>
#endif

namespace host {

inline void fault_point([[maybe_unused]] const char* name) {
#if VELMORA_FAULT_INJECTION
  const char* wanted = std::getenv("VELMORA_FAULT");
  if (wanted != nullptr && std::strcmp(wanted, name) == 0) _exit(86);
#endif
}

}  // namespace host
