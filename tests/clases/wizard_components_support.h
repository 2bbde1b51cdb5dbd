#pragma once
// A wizard whose download server is the test FTP server holding the component packages.
#include <filesystem>
#include <memory>
#include <string>

#include "fixtures/component_packages.h"
#include "fixtures/ftp_harness.h"
#include "wizard_fixture.h"

namespace testsupport {

// The FTP server, started once for the test program.
class ComponentServerEnvironment final : public testing::Environment {
 public:
  void SetUp() override { server_ = std::make_unique<FtpServer>(); }
  void TearDown() override { server_.reset(); }
  static FtpServer& server() { return *server_; }

 private:
  static inline std::unique_ptr<FtpServer> server_;
};

class ComponentsFixture : public WizardFixture {
 protected:
  explicit ComponentsFixture(std::string extra_toml = {})
      : WizardFixture(options(std::move(extra_toml))) {
    // Each test starts from an empty download area.
    for (const char* folder : {"/ftp/upload/transicion", "/ftp/upload"}) {
      for (const auto& entry : std::filesystem::directory_iterator(server().native(folder)))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    }
    server().reset();
  }
  static FtpServer& server() { return ComponentServerEnvironment::server(); }

  std::unique_ptr<velmora::frmUPDATE> wizard() { return abrir_tipo("1", true); }

  // The log lines after their time stamps.
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    const std::string text = log_bytes();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::size_t mark = line.find(" - ");
      lines.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
      start = end + 2;
    }
    return lines;
  }
  bool logged(const std::string& line) {
    for (const auto& l : log_lines())
      if (l == line) return true;
    return false;
  }
  int retrievals(const std::string& name) {
    int n = 0;
    for (const auto& command : server().commands())
      if (command.starts_with("RETR") && command.ends_with("/" + name)) ++n;
    return n;
  }

  ComponentPackages packages_;

 private:
  static TestHostOptions options(std::string extra_toml) {
    TestHostOptions o;
    o.download_server_toml = server().settings_toml();
    o.extra_toml = std::move(extra_toml);
    return o;
  }
};

}  // namespace testsupport
