/*
 * Checks that a set of files is replaced as a whole or not at all. New contents are written to
 * paths handed out by stage(), removals are noted with stage_removal(), and commit() swaps the set
 * in; prepare(), swap_in() and finish() are the steps for callers that need to stop in between. A
 * replacement dropped before its swap cleans up after itself, and recover() settles what a killed
 * run left. The tests compare the complete listing of the folder before and after, so leftovers
 * count as failures.
 */
#include "host/replacement.h"
#include "fixtures/stopped_at.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "host/error.h"

namespace {

using host::FileReplacement;

constexpr const char* kFolder = "C:\\data\\";
// The working folders take this name with ".new" for staged files and ".old" for the originals.
// They lie beside the targets, so folder() shows them while they exist.
constexpr const char* kBase = "C:\\data\\~restauracion";

class Replacement : public ::testing::Test {
 protected:
  void SetUp() override {
    files().make_folders(kFolder);
    put("CLIENTES.DBF", "old dbf");
    put("CLIENTES.CDX", "old cdx");
    put("CLIENTES.FPT", "old fpt");
    // Has no new version: it is the file whose removal is staged.
    put("VIEJA.DBF", "to be removed");
  }

  const host::FileSystem& files() { return test.host().files(); }
  void put(const std::string& name, const std::string& bytes) {
    files().write_file(kFolder + name, bytes);
  }
  // Maps each name to its content and marks folders, so one comparison catches changed bytes,
  // missing files and forgotten working folders.
  std::map<std::string, std::string> folder() {
    std::map<std::string, std::string> out;
    for (const host::DirEntry& e : files().list(kFolder, "*.*"))
      out[e.name] = e.is_folder ? "<folder>" : files().read_file(kFolder + e.name);
    return out;
  }
  // Stages the new set: the table's three files, a new table and the removal of another.
  void stage_new_set(FileReplacement& r) {
    // stage() returns the path to write to, not the target itself; the target keeps its old bytes
    // until the swap.
    for (const char* ext : {"DBF", "CDX", "FPT"})
      files().write_file(r.stage(std::string(kFolder) + "CLIENTES." + ext),
                         std::string("new ") + ext);
    files().write_file(r.stage(std::string(kFolder) + "NUEVA.DBF"), "added");
    r.stage_removal(std::string(kFolder) + "VIEJA.DBF");
  }
  // What readers must find after a commit: VIEJA.DBF is absent because its removal is part of the
  // set.
  std::map<std::string, std::string> new_set() {
    return {{"CLIENTES.CDX", "new CDX"},
            {"CLIENTES.DBF", "new DBF"},
            {"CLIENTES.FPT", "new FPT"},
            {"NUEVA.DBF", "added"}};
  }

  testsupport::TestHost test;
};

TEST_F(Replacement, ACommitSwapsTheWholeSetAndLeavesNothingBehind) {
  FileReplacement r(files(), kBase);
  stage_new_set(r);
  // Staged tables can be checked where they lie, under their own names.
  EXPECT_EQ(files().read_file(r.staging_folder() + "CLIENTES.CDX"), "new CDX");
  r.commit();
  EXPECT_EQ(folder(), new_set());
}

TEST_F(Replacement, AFailedSwapPutsBackEverythingAlreadySwapped) {
  const auto before = folder();
  ::chmod(test.native(std::string(kFolder) + "CLIENTES.FPT").c_str(), 0444);
  // CLIENTES.FPT is read-only by now, and the DBF and CDX are staged ahead of it, so the failure
  // comes with other members of the set to be put back.
  FileReplacement r(files(), kBase);
  stage_new_set(r);
  try {
    r.commit();
    FAIL() << "a read-only target was replaced";
  } catch (const host::Error& e) {
    // The message must name the target that failed by its Windows path, not the native path or the
    // staged copy.
    EXPECT_NE(std::string(e.what()).find("C:\\data\\CLIENTES.FPT"), std::string::npos) << e.what();
  }
  // Covers the added and the removed file too: NUEVA.DBF must not be left and VIEJA.DBF must be
  // back.
  EXPECT_EQ(folder(), before);
}

TEST_F(Replacement, StagedFilesGoWhenTheReplacementIsDropped) {
  const auto before = folder();
  {
    FileReplacement r(files(), kBase);
    // The block ends without a commit, so the clean-up is the destructor's work.
    stage_new_set(r);
  }
  EXPECT_EQ(folder(), before);
}

TEST_F(Replacement, WhatAKilledRunStagedIsClearedByTheNext) {
  const auto before = folder();
  // Imitates the remains of a run that died while staging, before there was any journal. Building
  // a new replacement on the same base is enough to clear them.
  files().make_folders(std::string(kBase) + ".new");
  files().write_file(std::string(kBase) + ".new\\CLIENTES.DBF", "half written");
  { FileReplacement next(files(), kBase); }
  EXPECT_EQ(folder(), before);
}

TEST_F(Replacement, OnlyFilesOfItsOwnFolderAndStagedContentAreTaken) {
  FileReplacement r(files(), kBase);
  files().make_folders("C:\\otra");
  // Targets outside the folder of the base are refused when staged, before anything has been
  // written.
  EXPECT_THROW(r.stage("C:\\otra\\X.DBF"), host::Error);
  r.stage(std::string(kFolder) + "CLIENTES.DBF");  // never written
  // Taken after stage(), so whatever staging has put in the folder counts as already there. The
  // refused commit may not change that either.
  const auto before = folder();
  EXPECT_THROW(r.commit(), host::Error);
  EXPECT_EQ(folder(), before);
}

// A prepared swap has its files on the disk and its journal written, and nothing that readers
// see changed: dropped then, it leaves the folder as it was.
TEST_F(Replacement, APreparedSwapChangesNoTargetUntilCommitted) {
  const auto before = folder();
  {
    FileReplacement r(files(), kBase);
    stage_new_set(r);
    r.prepare();
    // Includes VIEJA.DBF: a staged removal, too, waits for the swap.
    for (const auto& [name, bytes] : before) EXPECT_EQ(files().read_file(kFolder + name), bytes);
    // pending() tells of a prepared swap from the disk, with no need for the object that made it.
    EXPECT_TRUE(FileReplacement::pending(files(), kBase));
  }
  EXPECT_EQ(folder(), before);
  // Prepared, then staged further, it prepares again when it commits.
  FileReplacement r(files(), kBase);
  stage_new_set(r);
  r.prepare();
  // The journal from prepare() does not know this file. If commit() relied on it unchanged,
  // OTRA.DBF would be left out of the swap.
  files().write_file(r.stage(std::string(kFolder) + "OTRA.DBF"), "late");
  r.commit();
  auto expected = new_set();
  expected["OTRA.DBF"] = "late";
  EXPECT_EQ(folder(), expected);
}

// Swapped in, the new set is what readers see; the originals wait for finish(), or for a
// recovery in between, which keeps the new set.
TEST_F(Replacement, TheOriginalsOfASwapGoAtFinishOrTheNextRecovery) {
  {
    FileReplacement r(files(), kBase);
    stage_new_set(r);
    r.swap_in();
    auto now = folder();
    // The originals must still be there between swap_in() and finish(); erasing the entry also
    // takes it out of the comparison below.
    EXPECT_EQ(now.erase("~restauracion.old"), 1u);
    // Whether the staging folder is still there at this moment is left open, so the result is not
    // checked.
    now.erase("~restauracion.new");
    EXPECT_EQ(now, new_set());
    r.finish();
    EXPECT_EQ(folder(), new_set());
  }
  {
    FileReplacement r(files(), kBase);
    // By now NUEVA.DBF exists, so this round replaces four files and adds or removes none.
    for (const auto& [name, bytes] : new_set())
      files().write_file(r.stage(kFolder + name), bytes + " again");
    r.swap_in();
    // Runs while r is still alive. When r is destroyed at the end of the block, it must not take
    // the recovered set back.
    FileReplacement::recover(files(), kBase);
    EXPECT_FALSE(FileReplacement::pending(files(), kBase));
    EXPECT_EQ(files().read_file(std::string(kFolder) + "CLIENTES.DBF"), "new DBF again");
  }
  // The contents differ from new_set() after the second round, so the entries are counted: a
  // working folder left behind would make more than four.
  EXPECT_EQ(folder().size(), new_set().size());
}

#if VELMORA_FAULT_INJECTION
// A replacement in a child process that stops at `point`, as a kill would there.
int killed_at(const host::FileSystem& files, const char* point) {
  // The child works on the same folder on disk, so the parent finds there exactly what the stopped
  // run left.
  return testsupport::stopped_at(point, [&] {
    FileReplacement r(files, kBase);
    for (const char* ext : {"DBF", "CDX", "FPT"})
      files.write_file(r.stage(std::string(kFolder) + "CLIENTES." + ext),
                       std::string("new ") + ext);
    files.write_file(r.stage(std::string(kFolder) + "NUEVA.DBF"), "added");
    r.stage_removal(std::string(kFolder) + "VIEJA.DBF");
    r.commit();
  });
}

TEST_F(Replacement, AKilledSwapIsUndoneOrFinishedByTheNextRun) {
  const auto before = folder();
  // The points are in the order a commit passes them. Up to "replace.swapped" a recovery goes back
  // to the old set, even with the files already exchanged; from "replace.committed" on it keeps
  // the new one.
  const struct {
    const char* point;
    bool ends_new;
  } cases[] = {{"replace.journaled", false},
               {"replace.swapping", false},
               {"replace.swapped", false},
               {"replace.committed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    // Makes sure the child really stopped at the point: one that ran to its end would leave
    // nothing to recover.
    ASSERT_EQ(killed_at(files(), c.point), testsupport::kStopped);
    FileReplacement::recover(files(), kBase);
    EXPECT_EQ(folder(), c.ends_new ? new_set() : before);
    if (c.ends_new) {
      // Puts the old files back, VIEJA.DBF among them, and takes out the added one, so that a case
      // placed after this would start from the same folder.
      for (const auto& [name, bytes] : before) put(name, bytes);
      files().remove_file(std::string(kFolder) + "NUEVA.DBF");
    }
  }
}
#endif

}  // namespace
