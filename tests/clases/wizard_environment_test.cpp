// The test program's one QApplication.
#include "clases/wizard_fixture.h"

namespace {

[[maybe_unused]] testing::Environment* const qt_environment =
    testing::AddGlobalTestEnvironment(new testsupport::QtEnvironment);

}  // namespace
