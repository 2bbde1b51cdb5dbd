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

TEST(UpdateRules, AnUnquotedCommandLineSplitsAtRunsOfBlanks) {
  EXPECT_EQ(velmora::partir_argumentos(" lindaros  Xy7 "),
            (std::vector<std::string>{"lindaros", "Xy7"}));
  EXPECT_TRUE(velmora::partir_argumentos("   ").empty());
}

}  // namespace
