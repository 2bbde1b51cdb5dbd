/*
 * Ties the run to its host and dialogs, sets its first default folder and installs the
 * network-object factory.
 */
#include "run_context.h"

#include "clases/app.h"
#include "clases/mysql.h"
#include "clases/red.h"
#include "herramientas.h"
#include "host/host.h"

namespace velmora {

RunContext::RunContext(host::Host& h, ui::Dialogs& d)
    : host(h), dialogs(d), settings(h.settings()), sessions(h.files()) {
  session().set_default_folder(h.files().current_folder());
  crear_red = [](RunContext& run) { return std::make_unique<red>(run); };
}

// Defined here, where the types its unique_ptr members hold are complete.
RunContext::~RunContext() = default;

}  // namespace velmora
