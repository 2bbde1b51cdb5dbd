#include "net/ftp_session.h"

#include "ftp_test_support.h"
#include "net/error.h"

namespace {

using nettest::FtpTest;
using nettest::read_native;
using nettest::write_native;

TEST_F(FtpTest, SessionKeepsItsOwnCurrentFolder) {
  net::FtpSession session(account(), {});
  EXPECT_EQ(session.current_folder(), "/");
  EXPECT_TRUE(session.set_current_folder("ftp/upload"));
  EXPECT_EQ(session.current_folder(), "/ftp/upload/");
  EXPECT_FALSE(session.set_current_folder("no_such"));
  EXPECT_EQ(session.current_folder(), "/ftp/upload/");
  EXPECT_EQ(session.absolute("backups/x.cab"), "/ftp/upload/backups/x.cab");
  EXPECT_EQ(session.absolute("../y"), "/ftp/y");
  EXPECT_EQ(session.absolute("/abs/z"), "/abs/z");

  session.make_folder("nueva");
  EXPECT_TRUE(server().exists("/ftp/upload/nueva"));
  EXPECT_TRUE(session.set_current_folder("nueva"));
  write_native(local("precios.zip"), std::string(5000, 'p'));
  std::uint64_t sent = 0;
  session.put(local("precios.zip"), "precios.zip", sent);
  EXPECT_EQ(sent, 5000u);
  EXPECT_EQ(server().read("/ftp/upload/nueva/precios.zip"), std::string(5000, 'p'));

  session.get("precios.zip", local("copia.zip"), false);
  EXPECT_EQ(read_native(local("copia.zip")), std::string(5000, 'p'));
  try {
    session.get("precios.zip", local("copia.zip"), false);
    FAIL() << "replaced an existing file";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), net::kFileExists);
    EXPECT_STREQ(e.what(), "The file exists.");
  }

  session.remove_file("precios.zip");
  EXPECT_FALSE(server().exists("/ftp/upload/nueva/precios.zip"));
  EXPECT_THROW(session.remove_file("precios.zip"), net::Error);
  session.remove_folder("/ftp/upload/nueva");
  EXPECT_FALSE(server().exists("/ftp/upload/nueva"));
  EXPECT_THROW(session.remove_folder("/ftp/upload/nueva"), net::Error);
  // Every operation went over the one connection that logged in.
  EXPECT_EQ(server().count("USER"), 1);
}

TEST_F(FtpTest, SessionRefusesNamesThatCarryASecondCommand) {
  net::FtpSession session(account(), {});
  for (const std::string& name :
       std::vector<std::string>{"x\r\nDELE /ftp/upload/keep.txt", std::string("x\nRMD /ftp", 10),
                                std::string("a\0b", 3)}) {
    EXPECT_THROW(session.remove_file(name), net::Error);
    EXPECT_THROW(session.make_folder(name), net::Error);
  }
  for (const auto& command : server().commands()) {
    EXPECT_EQ(command.find("DELE"), std::string::npos) << command;
    EXPECT_EQ(command.find("MKD"), std::string::npos) << command;
  }
}

TEST_F(FtpTest, SessionUploadOfAnEmptyFileLeavesAnEmptyFile) {
  net::FtpSession session(account(), {});
  write_native(local("vacio.txt"), "");
  std::uint64_t sent = 99;
  session.put(local("vacio.txt"), "/ftp/upload/vacio.txt", sent);
  EXPECT_EQ(sent, 0u);
  EXPECT_TRUE(server().exists("/ftp/upload/vacio.txt"));
  EXPECT_EQ(server().read("/ftp/upload/vacio.txt"), "");
}

TEST_F(FtpTest, SessionUploadIntoAMissingFolderSendsNothing) {
  net::FtpSession session(account(), {});
  write_native(local("a.txt"), "abc");
  std::uint64_t sent = 99;
  EXPECT_THROW(session.put(local("a.txt"), "/no/such/a.txt", sent), net::Error);
  EXPECT_EQ(sent, 0u);
}

TEST(FtpSessionLogin, AWrongAccountOrHostFailsToConnect) {
  net::FtpAccount closed{"127.0.0.1", 1, "u", host::Secret("p")};
  EXPECT_THROW(net::FtpSession(closed, {}), net::Error);
}

}  // namespace
