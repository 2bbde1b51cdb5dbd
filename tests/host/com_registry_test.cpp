/*
 * Checks that a class can be required only while it is registered, with names and paths matched in
 * any case. It then opens a second host on the same settings to see registrations and removals
 * made through the first.
 */
#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "host/error.h"

namespace {

TEST(ComRegistry, CreatesOnlyRegisteredClasses) {
  testsupport::TestHost t;
  const auto& com = t.host().com();
  try {
    com.require("xitechcryptor.cryptor");
    // FAIL() returns from the test and doesn't throw, so the catch below can't swallow it.
    FAIL() << "an unregistered class was created";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.code(), host::kClassNotFound);
    EXPECT_STREQ(e.what(), "Class definition XITECHCRYPTOR.CRYPTOR is not found.");
  }
  com.register_class("xitechcryptor.cryptor", "C:\\Windows\\System32\\cryptor.dll");
  EXPECT_NO_THROW(com.require("XitechCryptor.Cryptor"));
  EXPECT_EQ(com.classes_of("c:\\windows\\system32\\CRYPTOR.DLL"),
            std::vector<std::string>{"XITECHCRYPTOR.CRYPTOR"});

  // The registry is shared state: a second host over the same files sees it.
  host::Host again(t.settings());
  EXPECT_TRUE(again.com().is_registered("xitechcryptor.cryptor"));
  // The second host already exists at this point, so it must notice a removal made after it was
  // built.
  com.unregister_class("xitechcryptor.cryptor");
  EXPECT_THROW(again.com().require("xitechcryptor.cryptor"), host::Error);
}

}  // namespace
