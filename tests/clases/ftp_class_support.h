#pragma once
// One FTP server for the program; each test gets a fresh run whose tool settings point the
// download server at it, with the transfer library's file in the program folder.
#include <memory>

#include "clases/ftp_transfer.h"
#include "fixtures/ftp_harness.h"
#include "transfers_support.h"

namespace transfers {

class FtpClassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::FtpServer>();
  }
  void SetUp() override {
    server_->reset();
    testsupport::TestHostOptions options;
    options.download_server_toml = server_->settings_toml();
    r_ = std::make_unique<ClassRun>(std::move(options));
    r_->put("C:\\Velmora\\ftptransfer.dll", "library");
    r_->host.host().files().make_folders("C:\\tmp");
  }

  static testsupport::FtpServer& server() { return *server_; }
  ClassRun& r() { return *r_; }
  std::string url(const std::string& path) const {
    return "FTP://" + server_->user() + ":" + server_->password() + "@" + server_->host() + path;
  }

 private:
  static inline std::unique_ptr<testsupport::FtpServer> server_;
  std::unique_ptr<ClassRun> r_;
};

}  // namespace transfers
