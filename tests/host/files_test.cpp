/*
 * Checks how Windows paths are mapped to native files, ignoring case, and back again, and what
 * file operations do over that mapping. Each test has a temporary host whose drive C: is the
 * folder "c" under its root.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/test_host.h"
#include "host/error.h"

namespace {

using testsupport::TestHost;

TEST(FileSystem, ResolvesEveryComponentCaseInsensitively) {
  TestHost t;
  t.put_file("Velmora/Data/infover.dbf", "x");
  auto& files = t.host().files();
  EXPECT_TRUE(files.file_exists("C:\\VELMORA\\DATA\\INFOVER.DBF"));
  EXPECT_TRUE(files.file_exists("data\\InfoVer.dbf"));  // relative to the program folder
  EXPECT_EQ(files.native("c:\\velmora\\data\\INFOVER.DBF"),
            t.root() + "/c/Velmora/Data/infover.dbf");
  // A missing tail keeps the spelling it was given.
  EXPECT_EQ(files.native("C:\\VELMORA\\New\\X.txt"), t.root() + "/c/Velmora/New/X.txt");
  // There is no drive Q: on this host, and the path in the next check climbs above the root of the
  // drive; both throw rather than give a native path.
  EXPECT_THROW(files.native("Q:\\x"), host::Error);
  EXPECT_THROW(files.native("..\\..\\x"), host::Error);
}

TEST(FileSystem, CopiesMovesListsAndMeasures) {
  TestHost t;
  auto& files = t.host().files();
  files.make_folders("C:\\Velmora\\tmp\\w1");
  files.write_file("C:\\Velmora\\tmp\\w1\\a.dbf", "12345");
  files.write_file("C:\\Velmora\\tmp\\w1\\B.DBF", "123");
  files.write_file("C:\\Velmora\\tmp\\w1\\c.cdx", "1");

  auto dbfs = files.list("C:\\Velmora\\tmp\\w1", "*.DBF");
  ASSERT_EQ(dbfs.size(), 2u);
  // The list is sorted without regard to case. By plain character codes "B.DBF" would come before
  // "a.dbf".
  EXPECT_EQ(dbfs[0].name, "a.dbf");
  EXPECT_EQ(dbfs[1].name, "B.DBF");
  // The files lie one folder deeper, so the size must include subfolders: 5 + 3 + 1 = 9.
  EXPECT_EQ(files.folder_size("C:\\Velmora\\tmp"), 9u);
  // The folder doesn't exist, yet its free space must still be found.
  EXPECT_GT(files.free_space("C:\\Velmora\\nothing\\here"), 0u);

  files.copy_file("C:\\Velmora\\tmp\\w1\\A.DBF", "C:\\Velmora\\x.dbf", false);
  // The last argument allows overwriting. With false an existing target throws; with true its 5
  // bytes are replaced by the 3 of B.DBF.
  EXPECT_THROW(files.copy_file("C:\\Velmora\\tmp\\w1\\b.dbf", "C:\\Velmora\\x.dbf", false),
               host::Error);
  files.copy_file("C:\\Velmora\\tmp\\w1\\b.dbf", "C:\\Velmora\\x.dbf", true);
  EXPECT_EQ(files.read_file("C:\\Velmora\\X.DBF"), "123");

  files.move("C:\\Velmora\\tmp\\w1", "C:\\Velmora\\w2");
  EXPECT_FALSE(files.folder_exists("C:\\Velmora\\tmp\\w1"));
  EXPECT_EQ(files.file_size("C:\\Velmora\\w2\\c.cdx"), 1u);
  // Without the recursive flag a folder that still has files in it is not removed.
  EXPECT_THROW(files.remove_folder("C:\\Velmora\\w2", false), host::Error);
  files.remove_folder("C:\\Velmora\\w2", true);
  EXPECT_FALSE(files.exists("C:\\Velmora\\w2"));
}

TEST(FileSystem, MapsNativePathsBackToWindowsPaths) {
  TestHost t;
  auto& files = t.host().files();
  EXPECT_EQ(files.windows_path(t.root() + "/c/Velmora/a.txt"), "C:\\Velmora\\a.txt");
  EXPECT_EQ(files.windows_path(t.root() + "/c"), "C:\\");
  // A native path outside the host's drives has no Windows form, so the result is empty and
  // nothing is thrown.
  EXPECT_EQ(files.windows_path("/etc/passwd"), std::nullopt);
}

}  // namespace
