// The component's stored forms of texts: what the tables that keep them rely on.
#include "host/cryptor/text_cipher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/codepage.h"

namespace host::cryptor {
namespace {

const std::string kKey(
    "K3y-of-eighty-printable-characters_0123456789abcdefghijABCDEFGHIJ!#$%&()*+,-./:;");

std::size_t cp1252_length(const std::string& utf8) {
  return cp1252::from_utf8(utf8).size();
}

TEST(TextCipher, KeepsLengthAndNeverBeginsOrEndsWithABlank) {
  const TextCipher cipher(kKey);
  for (const std::string& plain : std::vector<std::string>{
           "1", "0", "01", "10", "001", "ADMIN", "a b", "Contraseña ñandú", "x  y",
           "SERVIDOR-CENTRAL-01", std::string(100, 'Z'), std::string(254, ' ') + "q"}) {
    const std::string stored = cipher.encipher(plain);
    const std::string trimmed = plain.substr(plain.find_first_not_of(' '));
    EXPECT_EQ(cp1252_length(stored), cp1252_length(trimmed)) << plain;
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(stored.front(), ' ') << plain;
    EXPECT_NE(stored.back(), ' ') << plain;
    EXPECT_EQ(cipher.decipher(stored), trimmed) << plain;
  }
}

TEST(TextCipher, EmptyStaysEmptyAndBlanksAroundDoNotCount) {
  const TextCipher cipher(kKey);
  EXPECT_EQ(cipher.encipher(""), "");
  EXPECT_EQ(cipher.encipher("   "), "");
  EXPECT_EQ(cipher.decipher(""), "");
  EXPECT_EQ(cipher.encipher("  ADMIN "), cipher.encipher("ADMIN"));
  // A stored form read back from a padded character field.
  EXPECT_EQ(cipher.decipher(cipher.encipher("001") + "       "), "001");
}

TEST(TextCipher, IsDeterministicAndDependsOnTheKey) {
  const TextCipher cipher(kKey), again(kKey), other(kKey + "x");
  EXPECT_EQ(cipher.encipher("velm_data"), again.encipher("velm_data"));
  EXPECT_NE(cipher.encipher("velm_data"), other.encipher("velm_data"));
  EXPECT_NE(other.decipher(cipher.encipher("velm_data")), "velm_data");
}

TEST(TextCipher, OneCharacterIsAPermutationWithoutTheBlank) {
  const TextCipher cipher(kKey);
  std::set<std::string> forms;
  int moved = 0;
  for (int c = 0x21; c <= 0x7E; ++c) {
    const std::string plain(1, static_cast<char>(c));
    const std::string stored = cipher.encipher(plain);
    ASSERT_EQ(cp1252_length(stored), 1u);
    EXPECT_NE(stored, " ");
    EXPECT_EQ(cipher.decipher(stored), plain);
    forms.insert(stored);
    moved += stored != plain;
  }
  EXPECT_EQ(forms.size(), 94u);
  EXPECT_GT(moved, 80);
  EXPECT_NE(cipher.encipher("1"), cipher.encipher("0"));
}

TEST(TextCipher, TwoCharacterTextsMapOneToOne) {
  const TextCipher cipher(kKey);
  std::set<std::string> forms;
  for (char a = '0'; a <= '9'; ++a)
    for (char b = '0'; b <= '9'; ++b) forms.insert(cipher.encipher(std::string{a, b}));
  EXPECT_EQ(forms.size(), 100u);
}

TEST(TextCipher, RefusesAnEmptyKeyAndUnprintableCharacters) {
  EXPECT_ANY_THROW(TextCipher(""));
  const TextCipher cipher(kKey);
  EXPECT_ANY_THROW(cipher.encipher("a\tb"));
  EXPECT_ANY_THROW(cipher.encipher("漢字"));
}

}  // namespace
}  // namespace host::cryptor
