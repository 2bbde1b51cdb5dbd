// The client `ftp` against servers that refuse, right after a download: the test server and
// vsftpd (Debian's). Every refused command answers false and leaves the client's folder.
#include <functional>
#include <memory>

#include "clases/ftp.h"
#include "fixtures/ftp_harness.h"
#include "fixtures/vsftpd_harness.h"
#include "transfers_support.h"

namespace {

// What a test needs of a server: its settings lines and its files.
struct Peer {
  // The settings lines go whole into the client host's download_server_toml, so the client under
  // test connects to this server.
  std::string settings_toml;
  std::function<void(std::string_view, std::string_view)> put;
  std::function<void(std::string_view)> make_folder;
  std::function<bool(std::string_view)> exists;
};

// The parameter is the server's name. TEST_P runs this fixture as the suite Servers/FtpRefusals
// and TEST_F as FtpRefusals, so SetUpTestSuite may run twice in one process.
class FtpRefusals : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    // The check on null keeps the servers of the first suite for the second; they live until the
    // program ends.
    if (!test_server_) test_server_ = std::make_unique<testsupport::FtpServer>();
    if (!vsftpd_) vsftpd_ = std::make_unique<testsupport::Vsftpd>(true);
  }

  // The lambdas hold the server by reference, which stays valid because the servers are static. A
  // name other than "vsftpd" gives the test server.
  static Peer peer(const std::string& name) {
    if (name == "vsftpd") {
      const auto& s = *vsftpd_;
      return {s.settings_toml(), [&s](auto p, auto b) { s.put(p, b); },
              [&s](auto p) { s.make_folder(p, true); }, [&s](auto p) { return s.exists(p); }};
    }
    const auto& s = *test_server_;
    // A folder is made here by putting a file into it, so "existe" holds a .keep file on this
    // server.
    return {s.settings_toml(), [&s](auto p, auto b) { s.put(p, b); },
            [&s](auto p) { s.put(std::string(p) + "/.keep", ""); },
            [&s](auto p) { return s.exists(p); }};
  }

  static inline std::unique_ptr<testsupport::FtpServer> test_server_;
  static inline std::unique_ptr<testsupport::Vsftpd> vsftpd_;
};

TEST_P(FtpRefusals, RefusedCommandsRightAfterADownloadAreFalse) {
  const Peer server = peer(GetParam());
  server.put("/ftp/upload/a.txt", "contenido");
  server.make_folder("/ftp/upload/existe");
  testsupport::TestHostOptions options;
  options.download_server_toml = server.settings_toml;
  transfers::ClassRun r(std::move(options));
  r.host.host().files().make_folders("C:\\tmp");
  r.put("C:\\tmp\\b.txt", "datos");

  velmora::ftp f(r.run);
  ASSERT_TRUE(f.conexion_abrir());
  f.fijardirectorio("/ftp/upload");
  struct Row {
    const char* command;
    std::function<bool(velmora::ftp&)> run;
  };
  // Each command must answer for itself: if the download left a reply unread, the command would
  // take it for its own and could answer true.
  const Row rows[] = {
      {"DELE of a missing file", [](velmora::ftp& c) { return c.filedelete("falta.txt"); }},
      {"MKD of an existing folder", [](velmora::ftp& c) { return c.crear_carpeta("existe"); }},
      {"RMD of a missing folder", [](velmora::ftp& c) { return c.folderdelete("falta"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    ASSERT_TRUE(f.filedownload("a.txt", "C:\\tmp\\"));
    // With the local copy gone, the next download starts with no older a.txt in its place.
    r.host.host().files().remove_file("C:\\tmp\\a.txt");
    EXPECT_FALSE(row.run(f));
  }
  // CWD to a missing folder after a download: the client's folder stays /ftp/upload/, where a
  // relative upload then lands.
  ASSERT_TRUE(f.filedownload("a.txt", "C:\\tmp\\"));
  f.fijardirectorio("falta");
  // The answer is the number of bytes sent, five for "datos". The relative "existe" resolves to
  // /ftp/upload/existe only if the client's folder did not move to "falta".
  EXPECT_EQ(f.fileupload("C:\\tmp\\b.txt", "existe"), 5);
  EXPECT_TRUE(server.exists("/ftp/upload/existe/b.txt"));
  EXPECT_FALSE(server.exists("/ftp/upload/falta"));
  EXPECT_TRUE(r.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpRefusals, ::testing::Values("test_server", "vsftpd"));

TEST_F(FtpRefusals, AnUploadVsftpdRefusesIsNoSuccess) {
  // The false makes a folder that the sessions may not write to; peer() passes true.
  vsftpd_->make_folder("/ftp/upload/solo_lectura", false);
  testsupport::TestHostOptions options;
  options.download_server_toml = vsftpd_->settings_toml();
  transfers::ClassRun r(std::move(options));
  r.put("C:\\Velmora\\ftptransfer.dll", "library");
  r.put("C:\\tmp\\Backup_X.CAB", "respaldo");

  velmora::ftp f(r.run);
  ASSERT_TRUE(f.conexion_abrir());
  EXPECT_EQ(f.fileupload("C:\\tmp\\Backup_X.CAB", "/ftp/upload/solo_lectura"), 0);
  EXPECT_EQ(f.ultimo_upload_size, 0);
  EXPECT_FALSE(f.subir_archivo("C:\\tmp\\Backup_X.CAB", "/ftp/upload/solo_lectura"));
  // One box after two refused uploads: fileupload reports by its 0 alone, and subir_archivo also
  // tells the user.
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_EQ(r.boxes()[0].text,
            "Ocurrio un error y no se pudo subir el archivo C:\\tmp\\Backup_X.CAB");
  // Both spellings are looked for because subir_archivo stores the file under a lower-case name,
  // as the last check shows.
  EXPECT_FALSE(vsftpd_->exists("/ftp/upload/solo_lectura/Backup_X.CAB"));
  EXPECT_FALSE(vsftpd_->exists("/ftp/upload/solo_lectura/backup_x.cab"));
  // The same file goes where the sessions may write.
  EXPECT_TRUE(f.subir_archivo("C:\\tmp\\Backup_X.CAB", "/ftp/upload"));
  EXPECT_EQ(vsftpd_->read("/ftp/upload/backup_x.cab"), "respaldo");
}

}  // namespace
