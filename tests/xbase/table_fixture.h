#pragma once
// A temporary drive C: with a data folder, and the working environment, for table tests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace xbase_test {

class TableTest : public ::testing::Test {
 protected:
  TableTest() : env(xbase::Environment::working()) {
    env.lock_retry_ms = 20;
    files().make_folders("C:\\data");
  }
  const host::FileSystem& files() { return test_host.host().files(); }
  std::string native(const std::string& windows_path) { return test_host.native(windows_path); }

  testsupport::TestHost test_host;
  xbase::Environment env;
};

// Runs `body` and expects an xbase::Error with the given condition.
template <typename Body>
void expect_condition(int condition, Body&& body) {
  try {
    body();
    ADD_FAILURE() << "no error; expected condition " << condition;
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.condition(), condition) << e.what();
  }
}

inline xbase::FieldSpec column(std::string name, xbase::FieldType type, int width = 0,
                               int decimals = 0) {
  xbase::FieldSpec spec;
  spec.name = std::move(name);
  spec.type = type;
  spec.width = width;
  spec.decimals = decimals;
  return spec;
}

inline xbase::Decimal dec(const char* text) {
  return *xbase::Decimal::parse(text);
}

}  // namespace xbase_test
