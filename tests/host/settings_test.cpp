/*
 * Loads the settings file of a TestHost, or edited copies of it, and checks the values and the
 * refusals. A copy differs from the good file in one respect, either its mode or a single line, so
 * the error can be traced to that. Messages must name the file or key at fault and must not reveal
 * a secret.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "fixtures/test_host.h"
#include "host/error.h"
#include "host/settings.h"

namespace {

// Returns an empty string when the file loads. The callers search the message for a text, so an
// unexpected success fails their checks.
std::string message_of(const std::string& file) {
  try {
    host::Settings::load(file);
  } catch (const host::Error& e) {
    return e.what();
  }
  return {};
}

class SettingsFile : public ::testing::Test {
 protected:
  testsupport::TestHost t;
  // Copies the settings without the lines that begin with the prefix. The default mode 0600 keeps
  // the permission check out of tests that are about the content.
  std::string copy_without(const std::string& line_prefix, mode_t mode = 0600) {
    std::ifstream in(t.settings_file());
    std::string out_path = t.root() + "/edited.toml";
    std::ofstream out(out_path);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(line_prefix, 0) != 0) out << line << '\n';
    // The copy must be flushed before it is loaded; the destructor would do that only after the
    // path had been returned.
    out.close();
    ::chmod(out_path.c_str(), mode);
    return out_path;
  }
};

TEST_F(SettingsFile, LoadsEveryValue) {
  const auto& s = t.settings();
  EXPECT_EQ(s.cipher_key.reveal().size(), 80u);
  EXPECT_EQ(s.download_server.host, "127.0.0.1");
  EXPECT_EQ(s.download_server.port, 21);
  EXPECT_EQ(s.support_telephone, "0800-555-0100");
  EXPECT_EQ(s.host.program_folder, "C:\\Velmora\\");
  EXPECT_EQ(s.host.timeout, std::chrono::seconds(60));
  // The same values can be read by dotted key as well as through the typed fields, and both ways
  // must agree: 60 here and 60 seconds above.
  EXPECT_EQ(s.text("host.program_folder"), "C:\\Velmora\\");
  EXPECT_EQ(s.integer("host.timeout_seconds"), 60);
  // A setting that is not given answers nullopt, which callers can tell from an explicit false.
  EXPECT_EQ(s.boolean("host.facts.administrator"), std::nullopt);
}

TEST_F(SettingsFile, RefusesAFileOthersCanRead) {
  // Dropping comment lines leaves the settings intact, so mode 0644 is the one thing wrong with
  // this copy.
  std::string file = copy_without("#", 0644);
  std::string message = message_of(file);
  EXPECT_NE(message.find(file), std::string::npos);
  EXPECT_NE(message.find("other users"), std::string::npos);
}

TEST_F(SettingsFile, NamesTheMissingKeyNeverAValue) {
  std::string secret = t.settings().database_root_password.reveal();
  // The line says just initial_password; the message must add the section it belongs to.
  std::string file = copy_without("initial_password");
  std::string message = message_of(file);
  EXPECT_NE(message.find("users.initial_password"), std::string::npos);
  EXPECT_NE(message.find(file), std::string::npos);
  // The secret is still present in the copy under another key, so quoting the file's content in
  // the error would expose it.
  EXPECT_EQ(message.find(secret), std::string::npos);
}

TEST_F(SettingsFile, RefusesAMissingFileAndAShortKey) {
  EXPECT_NE(message_of(t.root() + "/none.toml").find("does not exist"), std::string::npos);
  std::string file = t.root() + "/short.toml";
  {
    // The inner block closes both streams, so the new file is complete before its mode is set and
    // it is loaded.
    std::ifstream in(t.settings_file());
    std::ofstream out(file);
    for (std::string line; std::getline(in, line);)
      out << (line.rfind("key =", 0) == 0 ? "key = \"short\"" : line) << '\n';
  }
  ::chmod(file.c_str(), 0600);
  // The file holds a key, but one of 5 characters where the good file has 80: a key that is
  // present can still be refused, and it is named like a missing one.
  EXPECT_NE(message_of(file).find("cipher.key"), std::string::npos);
}

}  // namespace
