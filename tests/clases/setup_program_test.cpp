// The program itself started without valid settings and without a screen: it ends at once and
// says why on standard error, naming the file and the key and never a value.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/test_host.h"
#include "host/process.h"

namespace {

struct Start {
  host::ProcessResult result;
  std::string output;
};

class SetupProgram : public testing::Test {
 protected:
  Start start(const std::string& settings_file) {
    host::ProcessOptions options;
    options.environment = {{"VELMORA_SETTINGS", settings_file}, {"QT_QPA_PLATFORM", "offscreen"}};
    options.timeout = std::chrono::seconds(20);
    options.stdout_path = scratch_.path() + "/output.txt";
    Start out;
    out.result = test_host_.host().processes().run(
        {testsupport::binary_dir() + "/src/temp/velmora-setup"}, options);
    std::ifstream in(options.stdout_path);
    std::stringstream text;
    text << in.rdbuf();
    out.output = text.str();
    return out;
  }

  // The test host's valid settings with one line replaced.
  std::string settings_with(const std::string& pattern, const std::string& line, int mode) {
    std::ifstream in(test_host_.settings_file());
    std::stringstream text;
    text << in.rdbuf();
    const std::string path = scratch_.path() + "/velmora.toml";
    std::ofstream(path) << std::regex_replace(text.str(), std::regex(pattern), line);
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
    return path;
  }

  std::vector<std::string> secrets() const {
    const host::Settings& s = test_host_.settings();
    return {s.cipher_key.reveal(), s.database_root_password.reveal(),
            s.download_server.password.reveal(), s.support_password.reveal(),
            s.initial_user_password.reveal()};
  }

  testsupport::TestHost test_host_;
  testsupport::TempDir scratch_{"velmora-setup-program"};
};

TEST_F(SetupProgram, AMissingFileEndsTheStartAndIsNamedOnStandardError) {
  const std::string missing = scratch_.path() + "/absent.toml";
  const Start s = start(missing);
  ASSERT_TRUE(s.result.started) << s.result.error;
  EXPECT_FALSE(s.result.timed_out);
  EXPECT_EQ(s.result.exit_code, 1);
  EXPECT_NE(
      s.output.find("Settings file " + missing + ": the file does not exist or cannot be read\n"),
      std::string::npos)
      << s.output;
}

struct Fault {
  const char* name;
  const char* pattern;
  const char* line;
  int mode;
  const char* message;
};
void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

class SetupProgramFault : public SetupProgram, public testing::WithParamInterface<Fault> {};

TEST_P(SetupProgramFault, IsNamedOnStandardErrorWithoutAnySecret) {
  const Fault& f = GetParam();
  const std::string path = settings_with(f.pattern, f.line, f.mode);
  const Start s = start(path);
  ASSERT_TRUE(s.result.started) << s.result.error;
  EXPECT_FALSE(s.result.timed_out);
  EXPECT_EQ(s.result.exit_code, 1);
  EXPECT_NE(s.output.find("Settings file " + path + ": " + f.message + "\n"), std::string::npos)
      << s.output;
  for (const std::string& secret : secrets()) EXPECT_EQ(s.output.find(secret), std::string::npos);
  EXPECT_EQ(s.output.find("a-wrong-key-of-29-characters"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SetupProgramFault,
    testing::Values(Fault{"ReadableByOthers", "^$^", "", 0644,
                          "the file is readable by other users; allow its owner only (chmod 600)"},
                    Fault{"ShortCipherKey", "key = \"[^\"]*\"\n\\[database\\]",
                          "key = \"a-wrong-key-of-29-characters\"\n[database]", 0600,
                          "the key 'cipher.key' must be 80 printable ASCII characters"},
                    Fault{"MissingPassword", "root_password = \"[^\"]*\"", "", 0600,
                          "the key 'database.root_password' is missing"}),
    [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

}  // namespace
