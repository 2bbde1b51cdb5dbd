/*
 * Runs the transfer library's downloads and uploads against the fixture's FTP server and compares
 * the files at both ends. The fixture supplies the server, the run with its drive, and the
 * addresses with an account in them. The library is loaded through cargar, which needs its file on
 * the drive or the user's help to find it. Transfers that fail answer false and throw nothing,
 * while a failed load throws.
 */
#include "clases/ftp_transfer.h"

#include <random>

#include "ftp_class_support.h"
#include "host/error.h"

namespace {

using transfers::FtpClassTest;

// The seed is fixed, so each run sends the same bytes. They take in zeros and line ends, which a
// text-mode transfer would alter.
std::string bytes(std::size_t size) {
  std::mt19937 gen(11);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

TEST_F(FtpClassTest, FtpGetReplacesAnOlderLocalFileByteForByte) {
  std::string fresh = bytes(1536 * 1024);
  server().put("/ftp/upload/transicion/install.bat", fresh);
  r().put("C:\\tmp\\install.bat", "copy from the driver package");
  auto library = velmora::ftp_transfer::cargar(r().run);

  int calls = 0;
  velmora::ftp_progreso last;
  EXPECT_TRUE(library.FTPGet(url("/ftp/upload/transicion/install.bat"), "C:\\tmp\\install.bat",
                             [&](const velmora::ftp_progreso& p) {
                               // The callback keeps the latest report only. After the transfer it
                               // must show all 1,572,864 bytes as both received and total.
                               last = p;
                               ++calls;
                             }));
  EXPECT_EQ(r().read("C:\\tmp\\install.bat"), fresh);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(last.nConnectBytesSoFar, fresh.size());
  EXPECT_EQ(last.nConnectTotalBytes, fresh.size());
}

TEST_F(FtpClassTest, FtpGetOfAMissingOrCutFileLeavesNoLocalFile) {
  auto library = velmora::ftp_transfer::cargar(r().run);
  EXPECT_FALSE(library.FTPGet(url("/ftp/upload/transicion/falta.exe"), "C:\\tmp\\falta.exe", {}));
  server().put("/ftp/upload/paquete.zip", bytes(3 * 1024 * 1024));
  server().cut_downloads_of({"paquete.zip"});
  EXPECT_FALSE(library.FTPGet(url("/ftp/upload/paquete.zip"), "C:\\tmp\\paquete.zip", {}));
  // One listing covers both failures: the missing file created nothing, and the part of
  // paquete.zip that arrived before the cut was removed.
  EXPECT_TRUE(r().host.host().files().list("C:\\tmp").empty());
}

TEST_F(FtpClassTest, FtpGetAndPutAnswerFalseForBadAddressesAndAccounts) {
  auto library = velmora::ftp_transfer::cargar(r().run);
  // Three causes give the same false: a scheme other than FTP, a wrong password and, further down,
  // a local file that does not exist.
  EXPECT_FALSE(library.FTPGet("HTTP://x/y", "C:\\tmp\\y", {}));
  std::string wrong = "FTP://" + server().user() + ":wrong@" + server().host() + "/ftp/upload/x";
  EXPECT_FALSE(library.FTPGet(wrong, "C:\\tmp\\x", {}));
  r().put("C:\\tmp\\subir.txt", "abc");
  EXPECT_TRUE(library.FTPPut("C:\\tmp\\subir.txt", url("/ftp/upload/subir.txt"), {}));
  EXPECT_EQ(server().read("/ftp/upload/subir.txt"), "abc");
  EXPECT_FALSE(library.FTPPut("C:\\tmp\\no_existe.txt", url("/ftp/upload/n.txt"), {}));
}

TEST_F(FtpClassTest, TheLibraryIsPresentOnlyWithItsFile) {
  EXPECT_TRUE(velmora::ftp_transfer::presente(r().run));
  r().host.host().files().remove_file("C:\\Velmora\\ftptransfer.dll");
  EXPECT_FALSE(velmora::ftp_transfer::presente(r().run));
  // The user is asked for the file; cancelling leaves it missing.
  EXPECT_THROW(velmora::ftp_transfer::cargar(r().run), host::Error);
  ASSERT_EQ(r().dialogs.calls().size(), 1u);
  EXPECT_EQ(r().dialogs.calls()[0].kind, "pick_file");
  // Located elsewhere by the user, it loads.
  r().put("C:\\libs\\FTPTRANSFER.DLL", "library");
  // The answer is scripted before cargar asks; without it the dialog counts as cancelled, as in
  // the load above.
  r().dialogs.answer_text("C:\\libs\\FTPTRANSFER.DLL");
  EXPECT_NO_THROW(velmora::ftp_transfer::cargar(r().run));
}

}  // namespace
