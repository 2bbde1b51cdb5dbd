/*
 * Runs real child processes and checks how their end, failure to start, time limit, environment
 * and output are reported. run() waits for the child, run_polled() waits while calling back, and
 * start() and start_elevated() return at once. Children leave files in a temporary folder as proof
 * of what they did or were stopped from doing. Several checks depend on timing, so the sleeps in
 * the children and the limits around them belong together.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/test_host.h"
#include "host/process.h"

namespace {

using namespace std::chrono_literals;

TEST(Processes, ReportsTheExitStatus) {
  host::Processes p(10s);
  auto r = p.run({"sh", "-c", "exit 3"});
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  // A child that ends with a nonzero status did start: started and succeeded() answer different
  // questions.
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_FALSE(r.succeeded());
  EXPECT_TRUE(p.run({"true"}).succeeded());
}

TEST(Processes, AProgramThatCannotStartIsReported) {
  host::Processes p(10s);
  auto r = p.run({"/nonexistent/program"});
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(p.start({"no-such-program-velmora"}));
  // The elevated start answers in the style of ShellExecute: values above 32 mean success, and 2
  // means file not found.
  EXPECT_EQ(p.start_elevated({"no-such-program-velmora"}), 2);
}

TEST(Processes, KillsAChildPastItsTimeLimitWithItsChildren) {
  testsupport::TempDir dir;
  // Its name stands for a write that comes too late: if it ever appears, the grandchild outlived
  // the limit.
  std::string marker = dir.path() + "/late";
  host::Processes p(10s);
  host::ProcessOptions options;
  // Overrides the 10 seconds given to Processes for this run alone.
  options.timeout = 300ms;
  auto begin = std::chrono::steady_clock::now();
  // The grandchild would write the marker after the limit unless the whole group is killed.
  auto r = p.run({"sh", "-c", "(sleep 1; touch " + marker + ") & sleep 30"}, options);
  // Far below the 30 seconds of the child's own sleep, yet loose enough for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timed_out);
  EXPECT_FALSE(r.succeeded());
  // The grandchild would write 1 second after it began, so the check has to wait past that moment
  // to mean anything.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Processes, PolledRunsPumpUntilTheEnd) {
  host::Processes p(10s);
  int pumps = 0;
  auto r = p.run_polled(
      {"sleep", "0.3"}, [&] { ++pumps; }, {}, 20ms);
  EXPECT_TRUE(r.succeeded());
  // 300 ms polled every 20 ms gives about 15 calls; asking for 5 leaves room for a loaded machine.
  EXPECT_GE(pumps, 5);
}

TEST(Processes, StartsWithoutWaitingAndElevated) {
  testsupport::TempDir dir;
  host::Processes p(10s);
  std::string a = dir.path() + "/a", b = dir.path() + "/b";
  auto begin = std::chrono::steady_clock::now();
  EXPECT_TRUE(p.start({"sh", "-c", "sleep 0.2; touch " + a}));
  EXPECT_GT(p.start_elevated({"sh", "-c", "sleep 0.2; touch " + b}), 32);
  // Each child sleeps 200 ms before it writes, so returning from both starts within 150 ms shows
  // that neither was waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 150ms);
  // Waits up to 100 times 20 ms, 2 seconds in all, and goes on as soon as both files are there.
  for (int i = 0; i < 100 && !(std::filesystem::exists(a) && std::filesystem::exists(b)); ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_TRUE(std::filesystem::exists(b));
}

TEST(Processes, RedirectsAndPassesEnvironment) {
  testsupport::TempDir dir;
  host::Processes p(10s);
  host::ProcessOptions options;
  options.stdout_path = dir.path() + "/out.txt";
  // The blank in the value would split it if the environment were passed through a command line
  // without quoting.
  options.environment = {{"VELMORA_X", "a b"}};
  options.working_dir = dir.path();
  ASSERT_TRUE(p.run({"sh", "-c", "echo \"$VELMORA_X\"; pwd"}, options).succeeded());
  std::ifstream in(options.stdout_path);
  std::string line1, line2;
  std::getline(in, line1);
  std::getline(in, line2);
  EXPECT_EQ(line1, "a b");
  // pwd may print the folder with its symbolic links resolved, so both sides are made canonical
  // before they are compared.
  EXPECT_EQ(std::filesystem::canonical(line2), std::filesystem::canonical(dir.path()));
}

}  // namespace
