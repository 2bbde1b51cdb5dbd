/*
 * Gives tests a host of their own and runs command lines against it in child processes. A test
 * prepares files with write(), calls run(), then checks the returned status and text, or the files
 * through read(). Test and child share no memory, only the temporary host's files and state, so
 * effects of a command are looked up there afterwards. The computer and user names set here appear
 * in what the tests expect.
 */
#pragma once
// A temporary host with the batch host at hand: command lines run as real velmora-cmd
// processes, with their output captured.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fixtures/test_host.h"
#include "host/batch/shell.h"
#include "host/state/mapped_drives.h"
#include "host/win_path.h"

namespace testsupport {

struct BatchRun {
  // run() replaces this with the exit code of the child.
  int status = -1;
  std::string output;  // standard output and error, in order
};

inline TestHostOptions batch_host_options() {
  TestHostOptions options;
  // The names are fixed so that results don't depend on the machine running the tests; CENTRAL,
  // for one, is the only computer name that the NET USE tests can reach.
  options.extra_toml =
      "[host.facts]\ncomputer_name = \"CENTRAL\"\nuser_name = \"operador\"\n"
      "temp = 'C:\\Users\\operador\\Temp'\n";
  return options;
}

class BatchHostTest : public ::testing::Test {
 protected:
  BatchHostTest() : test_host_(batch_host_options()), shell_(test_host_.host()) {}

  host::Host& host() { return test_host_.host(); }
  const host::batch::Shell& shell() const { return shell_; }

  BatchRun run(const std::string& command_line) {
    // Each run has its own folder for the output. The file is read while the return value is
    // built, before the folder object is destroyed.
    TempDir out("velmora-batch-out");
    auto options = shell_.options({});
    options.stdout_path = out.path() + "/output.txt";
    options.stderr_to_stdout = true;
    auto result = shell_.run_argv(shell_.argv(command_line), options);
    EXPECT_TRUE(result.started) << result.error;
    return {result.exit_code, read_native(options.stdout_path)};
  }

  void write(const std::string& path, const std::string& bytes) {
    // The path is made absolute first, so that a relative one also has a parent folder to create.
    host().files().make_folders(host::winpath::parent(host().files().absolute(path)));
    host().files().write_file(path, bytes);
  }
  std::string read(const std::string& path) { return host().files().read_file(path); }

 private:
  // A file that can't be opened reads as an empty string, so a missing output file looks like no
  // output.
  static std::string read_native(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Keep this member ahead of shell_: members are built in order of declaration, and shell_ takes
  // its host from it.
  TestHost test_host_;
  host::batch::Shell shell_;
};

}  // namespace testsupport
