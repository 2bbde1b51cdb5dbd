#include "net/ftp_transfer.h"

#include <chrono>
#include "ftp_test_support.h"

#include "net/error.h"

namespace {

using nettest::FtpTest;
using nettest::random_bytes;
using nettest::read_native;
using nettest::write_native;

TEST_F(FtpTest, DownloadReplacesAnOlderLocalFileByteForByte) {
  std::string fresh = random_bytes(3 * 1024 * 1024 + 17);
  server().put("/ftp/upload/transicion/componente.dll", fresh);
  write_native(local("componente.dll"), "an older copy, shorter and different");

  std::uint64_t last_so_far = 0, last_total = 0;
  int calls = 0;
  net::ftp_download(account(), "/ftp/upload/transicion/componente.dll", local("componente.dll"),
                    [&](std::uint64_t so_far, std::uint64_t total) {
                      EXPECT_GE(so_far, last_so_far);
                      last_so_far = so_far;
                      last_total = total;
                      ++calls;
                    },
                    {});
  EXPECT_EQ(read_native(local("componente.dll")), fresh);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(last_so_far, fresh.size());
  EXPECT_EQ(last_total, fresh.size());
  EXPECT_EQ(local_names(), std::vector<std::string>{"componente.dll"});
}

TEST_F(FtpTest, AMissingRemoteFileLeavesNoLocalFile) {
  try {
    net::ftp_download(account(), "/ftp/upload/transicion/no_existe.zip", local("no_existe.zip"), {},
                      {});
    FAIL() << "downloaded a missing file";
  } catch (const net::Error& e) {
    EXPECT_EQ(std::string(e.what()).find(server().password()), std::string::npos);
  }
  EXPECT_TRUE(local_names().empty());
}

TEST_F(FtpTest, ATransferCutHalfwayLeavesNoPartialFile) {
  server().put("/ftp/upload/grande.bin", random_bytes(4 * 1024 * 1024));
  server().cut_downloads_of({"grande.bin"});
  EXPECT_THROW(net::ftp_download(account(), "/ftp/upload/grande.bin", local("grande.bin"), {}, {}),
               net::Error);
  EXPECT_TRUE(local_names().empty());

  // Over an existing copy: the copy stays as it was.
  write_native(local("grande.bin"), "previous");
  EXPECT_THROW(net::ftp_download(account(), "/ftp/upload/grande.bin", local("grande.bin"), {}, {}),
               net::Error);
  EXPECT_EQ(read_native(local("grande.bin")), "previous");
  EXPECT_EQ(local_names(), std::vector<std::string>{"grande.bin"});
}

// The limit counts from the last byte received: a burst before the stall does not stretch it.
TEST_F(FtpTest, AStalledTransferEndsAtTheTimeLimitWithNoPartialFile) {
  server().put("/ftp/upload/lento.bin", random_bytes(2 * 1024 * 1024));
  server().stall_downloads_of({"lento.bin"});
  net::FtpOptions options;
  options.stall_timeout = std::chrono::seconds(2);
  auto started = std::chrono::steady_clock::now();
  try {
    net::ftp_download(account(), "/ftp/upload/lento.bin", local("lento.bin"), {}, options);
    FAIL() << "a stalled transfer succeeded";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), net::kTimeout) << e.what();
  }
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_TRUE(local_names().empty());
}

TEST_F(FtpTest, UploadSendsTheWholeFileAndReportsProgress) {
  std::string bytes = random_bytes(2 * 1024 * 1024 + 5, 3);
  write_native(local("Backup_X.CAB"), bytes);
  std::uint64_t last = 0, total = 0;
  net::ftp_upload(local("Backup_X.CAB"), account(), "//ftp/upload/backups//backup_x.cab",
                  [&](std::uint64_t so_far, std::uint64_t t) {
                    last = so_far;
                    total = t;
                  },
                  {});
  EXPECT_EQ(server().read("/ftp/upload/backups/backup_x.cab"), bytes);
  EXPECT_EQ(last, bytes.size());
  EXPECT_EQ(total, bytes.size());
}

TEST_F(FtpTest, FailuresAreErrorsWithThePlatformsNumbers) {
  write_native(local("a.txt"), "a");
  server().refuse_uploads_of({"a.txt"});
  EXPECT_THROW(net::ftp_upload(local("a.txt"), account(), "/ftp/upload/a.txt", {}, {}), net::Error);
  EXPECT_THROW(net::ftp_upload(local("missing.txt"), account(), "/ftp/upload/m.txt", {}, {}),
               net::Error);

  auto wrong = account();
  wrong.password = host::Secret("not:the@password");
  try {
    net::ftp_download(wrong, "/ftp/upload/x", local("x"), {}, {});
    FAIL();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), net::kLoginFailure);
    EXPECT_EQ(std::string(e.what()).find("not:the@password"), std::string::npos);
  }
  EXPECT_TRUE(local_names() == std::vector<std::string>{"a.txt"});
}

TEST_F(FtpTest, AProgressCallbackThatThrowsStopsTheTransferCleanly) {
  server().put("/ftp/upload/p.bin", random_bytes(1024 * 1024));
  EXPECT_THROW(
      net::ftp_download(account(), "/ftp/upload/p.bin", local("p.bin"),
                        [](std::uint64_t, std::uint64_t) { throw std::runtime_error("stop"); }, {}),
      std::runtime_error);
  EXPECT_TRUE(local_names().empty());
}

TEST(FtpUnreachable, AClosedPortIsAConnectionFailure) {
  testsupport::TempDir dir("velmora-net");
  net::FtpAccount account{"127.0.0.1", 1, "u", host::Secret("p")};
  try {
    net::ftp_download(account, "/x", dir.path() + "/x", {}, {});
    FAIL();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), net::kCannotConnect);
  }
}

}  // namespace
