#include "clases/update.h"
#include "host/host.h"
#include "host/text_log.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {

// The trace lies in the current default folder, the program folder, and is only appended to.
void update::actualizar_log(std::string_view tctexto) const {
  std::string carpeta = run_.session().default_folder();
  if (carpeta.empty()) carpeta = run_.host.files().current_folder();
  host::append_line(run_.host.files(), host::winpath::join(carpeta, archivo_rastro), tctexto);
}

}  // namespace velmora
