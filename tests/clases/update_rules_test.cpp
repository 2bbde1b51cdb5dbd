#include <gtest/gtest.h>

#include <limits>

#include "clases/update.h"
#include "clases/wscript_shell.h"

namespace {

TEST(UpdateRules, FreeSpaceMustHoldTwiceTheDataAndTheDownload) {
  struct Case {
    std::uintmax_t datos;
    std::int64_t descarga;
    std::uintmax_t libre;
    bool suficiente;
  } cases[] = {
      {100, 50, 300, true},
      {100, 50, 299, false},
      {0, 0, 0, true},
      {100, -5, 200, true},  // a negative size counts as none
      {std::numeric_limits<std::uintmax_t>::max() / 2, 10,
       std::numeric_limits<std::uintmax_t>::max(), false},  // no overflow into a pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.datos) + " " + std::to_string(c.descarga) + " " +
                 std::to_string(c.libre));
    EXPECT_EQ(velmora::espacio_suficiente(c.datos, c.descarga, c.libre), c.suficiente);
  }
}

TEST(UpdateRules, AReleaseFolderCannotCarryAnotherHost) {
  EXPECT_TRUE(velmora::carpeta_version_valida("ftp/upload/releases/v260/"));
  EXPECT_TRUE(velmora::carpeta_version_valida("/"));
  EXPECT_FALSE(velmora::carpeta_version_valida("x@evil.example/"));
  EXPECT_FALSE(velmora::carpeta_version_valida("rel\r\nDELE velmora.exe/"));
}

TEST(UpdateRules, ACommandLineSplitsAsAWindowsProgramReadsIt) {
  const std::pair<const char*, std::vector<std::string>> lines[] = {
      {" lindaros  Xy7 ", {"lindaros", "Xy7"}},
      {"   ", {}},
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"\"\"", {""}},
      {"a\\b \\\\", {"a\\b", "\\\\"}},  // backslashes alone stand as they are
      {"\"a\\\"b\"", {"a\"b"}},         // \" is a quote of the text
      {"\"a\\\\\" b", {"a\\", "b"}},    // \\" is a backslash and a closing quote
      {"x\"y z\"w", {"xy zw"}}};
  for (const auto& [line, words] : lines)
    EXPECT_EQ(velmora::partir_argumentos(line), words) << line;
}

TEST(UpdateRules, ATextGoesOnACommandLineAsOneWord) {
  for (const char* text :
       {"Xy7", "a b", "a\"b", "a\\\"b", "fin\\", "a\\ b\\", "\\\\\"", "", "\t"}) {
    const std::string word = velmora::argumento_de_linea(text);
    EXPECT_EQ(velmora::partir_argumentos("prog " + word + " x"),
              (std::vector<std::string>{"prog", text, "x"}))
        << word;
  }
  EXPECT_EQ(velmora::argumento_de_linea("Xy7"), "Xy7");  // nothing to protect: as it stands
  EXPECT_EQ(velmora::argumento_de_linea("a b\\"), "\"a b\\\\\"");
}

}  // namespace
