#pragma once
// Outside libraries that the system loads by file name: found in the default (program)
// folder, else along the search path.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct RunContext;

// The Windows path of the file, or nullopt when neither place holds it.
std::optional<std::string> find_library_file(RunContext& run, std::string_view name);

}  // namespace velmora
