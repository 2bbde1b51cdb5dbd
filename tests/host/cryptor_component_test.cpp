// The component as the system creates it: through the host's registry, on Windows paths.
#include "host/cryptor/cryptor.h"

#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "host/codepage.h"
#include "host/com_registry.h"
#include "host/error.h"

namespace {

// The fixture starts without registering the component, so that a test can also look at the
// unregistered state. Tests that need a working component call register_component() before
// create().
class CryptorComponent : public testing::Test {
 protected:
  void register_component() {
    test_host_.host().com().register_class(host::Cryptor::kProgId, "C:\\Velmora\\cryptor.dll");
  }
  host::Cryptor create() {
    return host::Cryptor::create(test_host_.host().com(), test_host_.host().files());
  }
  const host::Secret& key() const { return test_host_.settings().cipher_key; }

  testsupport::TestHost test_host_;
};

TEST_F(CryptorComponent, CannotBeCreatedWhileUnregistered) {
  try {
    create();
    FAIL() << "created without registration";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.code(), host::kClassNotFound);
  }
}

TEST_F(CryptorComponent, EnciphersTextsAndFilesOnceRegistered) {
  register_component();
  const host::Cryptor cryptor = create();
  const std::string stored = cryptor.encodestring("velm_data", key(), 0);
  // The stored text is UTF-8, where a character may take several bytes, so its length is counted
  // after conversion to code page 1252. It must be 9, the length of "velm_data": the cipher keeps
  // the length.
  EXPECT_EQ(host::cp1252::from_utf8(stored).size(), 9u);
  EXPECT_EQ(cryptor.decodestring(stored, key(), 0), "velm_data");

  test_host_.host().files().write_file("C:\\Velmora\\datos.txt", "filas del cliente");
  // The path is in capitals on purpose, so the component has to find the file as the host does,
  // without regard to case.
  ASSERT_EQ(cryptor.encodefile("C:\\VELMORA\\DATOS.TXT", key(), 0), 0);
  const std::string enciphered = test_host_.host().files().read_file("C:\\Velmora\\datos.txt");
  EXPECT_EQ(enciphered.find("filas"), std::string::npos);

  // The wrong key fails with a non-zero result and must leave the enciphered bytes as they were,
  // or the right key below could no longer restore the file.
  const host::Secret wrong(std::string(80, 'w'));
  EXPECT_NE(cryptor.decodefile("C:\\Velmora\\datos.txt", wrong, 0), 0);
  EXPECT_EQ(test_host_.host().files().read_file("C:\\Velmora\\datos.txt"), enciphered);

  ASSERT_EQ(cryptor.decodefile("C:\\Velmora\\datos.txt", key(), 0), 0);
  EXPECT_EQ(test_host_.host().files().read_file("C:\\Velmora\\datos.txt"), "filas del cliente");
  EXPECT_NE(cryptor.decodefile("C:\\Velmora\\missing.txt", key(), 0), 0);
}

}  // namespace
