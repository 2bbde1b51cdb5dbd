// Sales figures of a period.
#include "clases/business_fixture.h"
TEST(Placeholder, Builds) {}
