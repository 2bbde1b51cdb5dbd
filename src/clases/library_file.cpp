#include "clases/library_file.h"

#include "host/win_path.h"
#include "run_context.h"

namespace velmora {

std::optional<std::string> find_library_file(RunContext& run, std::string_view name) {
  const auto& files = run.host.files();
  std::string here = host::winpath::join(files.current_folder(), name);
  if (files.file_exists(here)) return here;
  return std::nullopt;
}

}  // namespace velmora
