// The settings cipher over the registered component.
#include "clases/cryp.h"

#include "host/codepage.h"
#include "host/error.h"
#include "run_fixture.h"

namespace {

class Cryp : public testsupport::RunFixture {};

TEST_F(Cryp, CannotBeCreatedWithoutTheComponent) {
  try {
    velmora::cryp c(run_);
    FAIL() << "created without the component";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.code(), host::kClassNotFound);
  }
}

TEST_F(Cryp, StoredFormsIgnoreBlanksAroundAndFitTheirFields) {
  register_cryptor();
  const velmora::cryp c(run_);
  EXPECT_EQ(c.encriptar("  Servidor1 "), c.encriptar("Servidor1"));
  const std::string stored = c.encriptar("001");
  EXPECT_EQ(host::cp1252::from_utf8(stored).size(), 3u);
  EXPECT_EQ(c.desencriptar(stored + "    "), "001");  // read back from a padded field
  EXPECT_EQ(c.encriptar(""), "");
  EXPECT_EQ(c.desencriptar(""), "");
  EXPECT_EQ(host::cp1252::from_utf8(c.encriptar("1")).size(), 1u);
  EXPECT_NE(c.encriptar("1"), c.encriptar("0"));
}

TEST_F(Cryp, FilesInPlace) {
  register_cryptor();
  const velmora::cryp c(run_);
  files().write_file("C:\\Velmora\\copia.dbf", "contenido");
  EXPECT_TRUE(c.encriptar_archivo("C:\\Velmora\\copia.dbf"));
  EXPECT_NE(files().read_file("C:\\Velmora\\copia.dbf"), "contenido");
  EXPECT_TRUE(c.desencriptar_archivo("C:\\Velmora\\copia.dbf"));
  EXPECT_EQ(files().read_file("C:\\Velmora\\copia.dbf"), "contenido");
  EXPECT_FALSE(c.desencriptar_archivo("C:\\Velmora\\copia.dbf"));  // not enciphered
  EXPECT_FALSE(c.encriptar_archivo("C:\\Velmora\\falta.dbf"));
}

TEST(CrypOwnCipher, RoundTripsPastByteOverflowAndKeepsTextWithoutKey) {
  const std::string text = "Zz\xF0\xFF~ abc";
  const std::string key = "\xC8\x90k";
  const std::string enciphered = velmora::cryp::encrypt(text, key);
  EXPECT_EQ(enciphered.size(), text.size());
  EXPECT_NE(enciphered, text);
  EXPECT_EQ(velmora::cryp::decrypt(enciphered, key), text);
  EXPECT_EQ(static_cast<unsigned char>(velmora::cryp::encrypt("\xFF", "\x02")[0]), 1);
  EXPECT_EQ(velmora::cryp::encrypt(text, ""), text);
  EXPECT_EQ(velmora::cryp::decrypt(text, ""), text);
}

}  // namespace
