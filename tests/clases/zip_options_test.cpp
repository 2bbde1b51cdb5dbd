/*
 * Pins, without packing a file, how odd option values are mapped and which entry names count as
 * staying below the destination.
 */
#include <gtest/gtest.h>

#include "clases/zip.h"
#include "clases/zip_archive.h"

namespace {

namespace c = velmora::zip_clamps;

TEST(ZipClamps, ValuesPassedToTheLibrary) {
  // Out of range, the level falls back to 2 on either side, while the structure goes to its
  // nearest bound: -1 gives 0, 3 gives 2.
  EXPECT_EQ(c::level(5), 2);
  EXPECT_EQ(c::level(-1), 2);
  EXPECT_EQ(c::level(0), 0);
  EXPECT_EQ(c::level(3), 3);
  EXPECT_EQ(c::structure(-1), 0);
  EXPECT_EQ(c::structure(3), 2);
  EXPECT_EQ(c::structure(1), 1);
  EXPECT_EQ(c::overwrite(9), 10);
  EXPECT_EQ(c::overwrite(13), 12);
  EXPECT_EQ(c::overwrite(11), 11);
  EXPECT_EQ(c::flag(7), 1);
  EXPECT_EQ(c::flag(0), 0);
}

TEST(ZipEntryNames, OnlyNamesThatStayBelowTheDestination) {
  for (const char* safe : {"a.txt", "sub/a.txt", "sub\\a.txt", "a..b.txt", "./a.txt", "sub/"})
    EXPECT_TRUE(velmora::zip_archive::entry_name_is_safe(safe)) << safe;
  for (const char* unsafe :
       {"../a.txt", "sub/../../a.txt", "/etc/x", "\\x", "C:x", "c:/x", "a/..", ""})
    EXPECT_FALSE(velmora::zip_archive::entry_name_is_safe(unsafe)) << unsafe;
}

}  // namespace
