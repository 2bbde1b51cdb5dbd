/*
 * Checks leer_numero over a table of texts and the 64-bit numbers read from them.
 */
#include <gtest/gtest.h>

#include "clases/webservices.h"

namespace {

TEST(LeerNumero, ReadsTheLeadingNumberAndTruncates) {
  struct Case {
    const char* text;
    std::int64_t expected;
  } cases[] = {
      {"512", 512},
      {"12.9", 12},
      {"  42x", 42},
      {"x42", 0},
      {"3000000000", 3000000000LL},
      {"", 0},
      {"   ", 0},
      {"-7.9", -7},
      {"1e3", 1000},
      {"7e", 7},
      {".5", 0},
      {"+8", 8},
      {"9 9", 9},
      {"99999999999999999999999", 0},
  };
  // Text with no leading number gives 0, as does one past the 64-bit range; fractions are cut
  // toward zero, so -7.9 gives -7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(velmora::leer_numero(c.text), c.expected);
  }
}

}  // namespace
