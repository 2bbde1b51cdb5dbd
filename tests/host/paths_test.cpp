/*
 * Checks the text rules for Windows paths and wildcards without touching a disk. Relative paths
 * are resolved against a current folder and may not climb out of their drive or share; names are
 * split and compared with accented letters folded too; patterns follow the Windows meaning of the
 * dot.
 */
#include <gtest/gtest.h>

#include "host/error.h"
#include "host/wildcard.h"
#include "host/win_path.h"

namespace {

using host::winpath::normalize;

TEST(WindowsPath, NormalizesAgainstTheCurrentFolder) {
  // A final separator in the input stays in the result, as with ".\data\". A path starting with
  // one backslash keeps only the drive of the current folder, and a path with its own drive
  // ignores that folder.
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"data\\x.dbf", "C:\\Velmora\\data\\x.dbf"},
      {".\\data\\", "C:\\Velmora\\data\\"},
      {"..\\Luskix\\BACKUP", "C:\\Luskix\\BACKUP"},
      {"\\tmp", "C:\\tmp"},
      {"D:\\a\\.\\b\\..\\c", "D:\\a\\c"},
      {"c:/Velmora/tmp/", "C:\\Velmora\\tmp\\"},
      {"\\\\SRV\\velm_data\\HEADVENTAS.DBF", "\\\\SRV\\velm_data\\HEADVENTAS.DBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize(c.path, "C:\\Velmora\\"), c.expected) << c.path;
}

TEST(WindowsPath, RefusesAClimbAboveTheDriveRootOrShare) {
  EXPECT_THROW(normalize("..\\..\\etc\\passwd", "C:\\Velmora\\"), host::Error);
  EXPECT_THROW(normalize("C:\\..\\x", "C:\\"), host::Error);
  // A share is a root of its own: ".." may not step from one share to another on the same server.
  EXPECT_THROW(normalize("\\\\SRV\\share\\..\\other", "C:\\"), host::Error);
  EXPECT_NO_THROW(normalize("C:\\a\\..\\b", "C:\\"));
}

TEST(WindowsPath, SplitsNamesAndFolders) {
  using namespace host::winpath;
  EXPECT_EQ(file_name("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(parent("C:\\a\\b.txt"), "C:\\a\\");
  // The parent of an entry at the root is the root with its backslash, since "C:" alone is not the
  // root folder.
  EXPECT_EQ(parent("C:\\a"), "C:\\");
  EXPECT_EQ(extension("C:\\a\\b.tar.gz"), "gz");
  EXPECT_EQ(stem("INFOVER.DBF"), "INFOVER");
  EXPECT_EQ(add_backslash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(add_backslash("C:"), "C:\\");
  EXPECT_EQ(strip_backslash("C:\\a\\"), "C:\\a");
  // The root keeps its backslash for the same reason, so the result of stripping may still end in
  // one.
  EXPECT_EQ(strip_backslash("C:\\"), "C:\\");
  // The strings are UTF-8, so folding single bytes would miss Ó against ó.
  EXPECT_TRUE(iequals("Atención.DBF", "ATENCIÓN.dbf"));
  EXPECT_EQ(upper("año ñandú"), "AÑO ÑANDÚ");
}

TEST(Wildcard, FollowsWindowsRules) {
  // "*.*" also takes names without a dot, while "*." takes nothing but those. "*.DBF" must reach
  // the end of the name, which is why a.dbf.bak fails. "a*b*c" needs its last letter, so aXXbYY
  // fails.
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.dbf", true},
      {"*.DBF", "a.dbf", true},
      {"*.DBF", "a.dbf.bak", false},
      {"*.DBF", "a.cdx", false},
      {"ventas_*.*", "VENTAS_COMPROBANTES.DBF", true},
      {"ventas_*.*", "compras_x.dbf", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"*.", "README", true},
      {"*.", "a.txt", false},
      {"setup.*", "SETUP.DBF", true},
      {"*bkp*", "x_bkp_1.zip", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

}  // namespace
