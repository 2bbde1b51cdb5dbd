#include "clases/library_file.h"

#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {

std::optional<std::string> find_library_file(RunContext& run, std::string_view name) {
  const auto& files = run.host.files();
  const auto& session = run.session();
  std::string here = host::winpath::join(session.default_folder(), name);
  if (files.file_exists(here)) return here;
  for (const auto& folder : session.search_path()) {
    std::string there = host::winpath::join(files.absolute(folder), name);
    if (files.file_exists(there)) return there;
  }
  return std::nullopt;
}

}  // namespace velmora
