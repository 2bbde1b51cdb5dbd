#pragma once
// One FTP server for the whole test program, and small helpers over native files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "fixtures/ftp_harness.h"
#include "net/ftp_account.h"

namespace nettest {

class FtpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::FtpServer>();
  }
  void SetUp() override { server_->reset(); }

  static testsupport::FtpServer& server() { return *server_; }
  net::FtpAccount account() const {
    return {server_->host(), server_->port(), server_->user(), host::Secret(server_->password())};
  }
  std::string local(const std::string& name) const { return dir_.path() + "/" + name; }
  // Names in the local folder (a left-over temporary file would show here).
  std::vector<std::string> local_names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir dir_{"velmora-net"};

 private:
  static inline std::unique_ptr<testsupport::FtpServer> server_;
};

inline std::string random_bytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

inline std::string read_native(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_native(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace nettest
