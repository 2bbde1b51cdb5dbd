#pragma once
// Fault-injection points for the tests: a test build stops the process at the point named by
// VELMORA_XBASE_FAULT, as a crash or a kill would, so tests can check what such a stop leaves.
#if VELMORA_FAULT_INJECTION
#include <cstdlib>
#include <cstring>

#include <unistd.h>
#endif

namespace xbase::detail {

inline void fault_point([[maybe_unused]] const char* name) {
#if VELMORA_FAULT_INJECTION
  const char* wanted = std::getenv("VELMORA_XBASE_FAULT");
  if (wanted != nullptr && std::strcmp(wanted, name) == 0) _exit(86);
#endif
}

}  // namespace xbase::detail
