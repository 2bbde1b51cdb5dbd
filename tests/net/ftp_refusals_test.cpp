// Refusals as servers give them, right after a transfer: the test server and vsftpd, a server
// that nobody here wrote. A refused command is an error and a refused folder change leaves
// the session's folder where it was.
#include <functional>
#include <memory>

#include "fixtures/vsftpd_harness.h"
#include "ftp_test_support.h"
#include "net/error.h"
#include "net/ftp_session.h"
#include "net/ftp_transfer.h"

namespace {

using nettest::FtpTest;
using nettest::read_native;
using nettest::write_native;

struct Refusal {
  const char* what;
  std::function<void(net::FtpSession&)> command;
};

// Each command is refused after a download; the session stays usable and in its folder.
void expect_refusals_after_a_download(net::FtpSession& session, const std::string& local_copy) {
  ASSERT_TRUE(session.set_current_folder("/ftp/upload"));
  session.get("a.txt", local_copy, true);
  ASSERT_EQ(read_native(local_copy), "contenido");
  const Refusal refusals[] = {
      {"DELE of a missing file", [](net::FtpSession& s) { s.remove_file("falta.txt"); }},
      {"MKD of an existing folder", [](net::FtpSession& s) { s.make_folder("existe"); }},
      {"RMD of a missing folder", [](net::FtpSession& s) { s.remove_folder("falta"); }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    EXPECT_THROW(refusal.command(session), net::Error);
    EXPECT_EQ(session.current_folder(), "/ftp/upload/");
    session.get("a.txt", local_copy, true);  // a transfer in between, as in a real session
  }
  EXPECT_FALSE(session.set_current_folder("falta"));
  EXPECT_EQ(session.current_folder(), "/ftp/upload/");
  // What the session does next still happens in its folder.
  session.make_folder("nueva");
  session.remove_folder("nueva");
  EXPECT_TRUE(session.set_current_folder("existe"));
  EXPECT_EQ(session.current_folder(), "/ftp/upload/existe/");
}

TEST_F(FtpTest, TheTestServersRefusalsAfterADownloadAreErrors) {
  server().put("/ftp/upload/a.txt", "contenido");
  server().put("/ftp/upload/existe/.keep", "");
  net::FtpSession session(account(), {});
  expect_refusals_after_a_download(session, local("a.txt"));
  EXPECT_FALSE(server().exists("/ftp/upload/nueva"));
  EXPECT_EQ(server().count("USER"), 1);  // the refusals kept the connection
}

class VsftpdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!writable_) writable_ = std::make_unique<testsupport::Vsftpd>(true);
    if (!read_only_) read_only_ = std::make_unique<testsupport::Vsftpd>(false);
  }
  static net::FtpAccount account_of(const testsupport::Vsftpd& server) {
    return {server.host(), server.port(), server.user(), host::Secret(server.password())};
  }
  static testsupport::Vsftpd& writable() { return *writable_; }
  static testsupport::Vsftpd& read_only() { return *read_only_; }
  std::string local(const std::string& name) const { return dir_.path() + "/" + name; }

  testsupport::TempDir dir_{"velmora-net"};

 private:
  static inline std::unique_ptr<testsupport::Vsftpd> writable_, read_only_;
};

TEST_F(VsftpdTest, RefusalsAfterADownloadAreErrors) {
  writable().put("/ftp/upload/a.txt", "contenido");
  writable().make_folder("/ftp/upload/existe", true);
  net::FtpSession session(account_of(writable()), {});
  expect_refusals_after_a_download(session, local("a.txt"));
  EXPECT_FALSE(writable().exists("/ftp/upload/nueva"));
}

TEST_F(VsftpdTest, AFolderTheSessionsCannotWriteRefusesEveryWrite) {
  writable().make_folder("/ftp/upload/solo_lectura", false);
  writable().put("/ftp/upload/solo_lectura/fija.txt", "fija");
  net::FtpSession session(account_of(writable()), {});
  write_native(local("b.txt"), "datos");
  std::uint64_t sent = 99;
  EXPECT_THROW(session.put(local("b.txt"), "/ftp/upload/solo_lectura/b.txt", sent), net::Error);
  EXPECT_EQ(sent, 0u);
  EXPECT_THROW(session.make_folder("/ftp/upload/solo_lectura/sub"), net::Error);
  EXPECT_THROW(session.remove_file("/ftp/upload/solo_lectura/fija.txt"), net::Error);
  EXPECT_EQ(writable().read("/ftp/upload/solo_lectura/fija.txt"), "fija");
  EXPECT_FALSE(writable().exists("/ftp/upload/solo_lectura/b.txt"));
  EXPECT_FALSE(writable().exists("/ftp/upload/solo_lectura/sub"));
  EXPECT_THROW(net::ftp_upload(local("b.txt"), account_of(writable()),
                               "/ftp/upload/solo_lectura/b.txt", {}, {}),
               net::Error);
}

TEST_F(VsftpdTest, AServerThatAllowsNoWritesRefusesThemAll) {
  read_only().put("/ftp/upload/a.txt", "contenido");
  read_only().make_folder("/ftp/upload/existe", true);
  net::FtpSession session(account_of(read_only()), {});
  session.get("/ftp/upload/a.txt", local("a.txt"), true);
  write_native(local("b.txt"), "datos");
  std::uint64_t sent = 99;
  EXPECT_THROW(session.put(local("b.txt"), "/ftp/upload/b.txt", sent), net::Error);
  EXPECT_THROW(session.remove_file("/ftp/upload/a.txt"), net::Error);
  EXPECT_THROW(session.make_folder("/ftp/upload/nueva"), net::Error);
  EXPECT_THROW(session.remove_folder("/ftp/upload/existe"), net::Error);
  EXPECT_TRUE(read_only().exists("/ftp/upload/a.txt"));
  EXPECT_TRUE(read_only().exists("/ftp/upload/existe"));
  EXPECT_FALSE(read_only().exists("/ftp/upload/b.txt"));
  EXPECT_FALSE(read_only().exists("/ftp/upload/nueva"));
  // Reading still works on the same session.
  session.get("/ftp/upload/a.txt", local("a.txt"), true);
  EXPECT_EQ(read_native(local("a.txt")), "contenido");
}

}  // namespace
