#include "run_context.h"
