/*
 * Checks names drawn from a clock, date arithmetic, and the variables and facts of a host. The
 * clock is a fixed one, so results don't depend on the time of the run. Facts are tried both
 * filled in by hand and read from a settings text through a temporary host.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixtures/test_host.h"
#include "host/clock.h"
#include "host/facts.h"

namespace {

TEST(UniqueNames, AreTenCharactersAndNeverRepeatWhileTheClockStandsStill) {
  // The clock is never advanced, so the names can't differ through the time alone.
  host::FixedClock clock({2027, 1, 1, 10, 0, 0, 0});
  host::UniqueNames names(clock);
  std::set<std::string> seen;
  std::string previous;
  for (int i = 0; i < 1000; ++i) {
    std::string name = names.next();
    ASSERT_EQ(name.size(), 10u);
    ASSERT_EQ(name[0], '_');
    // Strict string order means that later names also sort after earlier ones, which is more than
    // being different.
    ASSERT_GT(name, previous);
    previous = name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(FixedClock, AdvancesAcrossDaysAndYears) {
  host::FixedClock clock({2026, 12, 31, 23, 59, 30, 0});
  // 45 seconds after 23:59:30 is 00:00:15, so the carry runs through minute, hour, day, month and
  // year.
  clock.advance_seconds(45);
  EXPECT_EQ(clock.now(), (host::DateTime{2027, 1, 1, 0, 0, 15, 0}));
  EXPECT_EQ(host::format_yyyymmdd(clock.now()), "20270101");
  EXPECT_EQ(host::format_hhmmss(clock.now()), "000015");
}

TEST(Facts, ExpandsVariablesAsCmdDoes) {
  host::Facts facts;
  facts.environment = {{"SYSTEMROOT", "C:\\Windows"}, {"TEMP", "C:\\Users\\Juan Perez\\Temp"}};
  // The variable is stored as SYSTEMROOT and written as %SystemRoot%, so the lookup must ignore
  // case.
  EXPECT_EQ(facts.expand("%SystemRoot%\\system32\\regsvr32.exe"),
            "C:\\Windows\\system32\\regsvr32.exe");
  EXPECT_EQ(facts.expand("NET USE > \"%TEMP%\\c.txt\""),
            "NET USE > \"C:\\Users\\Juan Perez\\Temp\\c.txt\"");
  // An unknown name, a doubled percent sign and a lone one at the end stay exactly as written.
  EXPECT_EQ(facts.expand("%UNKNOWN% 100%% %"), "%UNKNOWN% 100%% %");
}

}  // namespace

namespace {

TEST(Facts, AreOverriddenByTheHostSettings) {
  testsupport::TestHostOptions options;
  options.extra_toml = R"([host.facts]
administrator = false
is_64bit = false
internet = false
screen_width = 800
screen_height = 600
user_name = "Juan Perez"
computer_name = "CAJA1"
)";
  testsupport::TestHost t(options);
  const auto& f = t.host().facts();
  EXPECT_FALSE(f.administrator);
  EXPECT_FALSE(f.is_64bit);
  EXPECT_FALSE(f.internet);
  EXPECT_EQ(f.screen_width, 800);
  EXPECT_EQ(f.screen_height, 600);
  EXPECT_EQ(f.variable("username"), "Juan Perez");
  EXPECT_EQ(f.variable("COMPUTERNAME"), "CAJA1");
  // TEMP and the desktop folder aren't in the settings; both must follow from the user name given
  // there.
  EXPECT_EQ(f.variable("TEMP"), "C:\\Users\\Juan Perez\\AppData\\Local\\Temp");
  EXPECT_EQ(f.desktop_folder, "C:\\Users\\Juan Perez\\Desktop");
  EXPECT_EQ(f.expand("%SystemRoot%\\System32"), "C:\\Windows\\System32");
}

}  // namespace
