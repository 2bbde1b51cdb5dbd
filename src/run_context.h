#pragma once
// The run's shared state: what the program's globals hold, in one object created by the entry
// and handed down to every class that needs it.
#include <memory>

#include "host/host.h"
#include "ui/dialogs.h"

namespace velmora {

struct RunContext {
  host::Host& host;
  ui::Dialogs& dialogs;
};

}  // namespace velmora
