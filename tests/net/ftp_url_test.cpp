#include <gtest/gtest.h>

#include "net/ftp_account.h"

namespace {

struct UrlCase {
  const char* url;
  const char* host;
  int port;
  const char* user;
  const char* password;
  const char* path;
};

TEST(FtpUrl, SplitsTheAccountWhateverThePasswordHolds) {
  const UrlCase cases[] = {
      {"FTP://velm:secret@files.example.com/ftp/upload/a.zip", "files.example.com", 21, "velm",
       "secret", "/ftp/upload/a.zip"},
      {"ftp://velm:p@ss:w0rd@127.0.0.1:2121/ftp/upload/transicion/x.exe", "127.0.0.1", 2121, "velm",
       "p@ss:w0rd", "/ftp/upload/transicion/x.exe"},
      {"FTP://u:@@host:21//ftp/upload/backups//b.cab", "host", 21, "u", "@",
       "//ftp/upload/backups//b.cab"},
      {"FTP://u:a/b@c@host", "host", 21, "u", "a/b@c", "/"},
      {"ftp://host/x", "host", 21, "", "", "/x"},
      // An "@" in the path arrives encoded and is decoded with the rest of the path.
      {"FTP://velm:pa@ss@127.0.0.1:2121/ftp/rel%40v5/a%25.zip", "127.0.0.1", 2121, "velm", "pa@ss",
       "/ftp/rel@v5/a%.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto parsed = net::parse_ftp_url(c.url);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->account.host, c.host);
    EXPECT_EQ(parsed->account.port, c.port);
    EXPECT_EQ(parsed->account.user, c.user);
    EXPECT_EQ(parsed->account.password.reveal(), c.password);
    EXPECT_EQ(parsed->path, c.path);
  }
}

TEST(FtpUrl, RefusesWhatIsNoFtpAddress) {
  for (const char* url : {"http://u:p@host/x", "FTP://", "FTP://u:p@/x", "FTP://u:p@host:99999/x",
                          "ftp:/host/x", "FTP://u:p@host/a%zz", "FTP://u:p@host/a%4"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(net::parse_ftp_url(url));
  }
}

// A raw "@" in a path could end the account there and send it to another host: an address
// that reads two ways is refused, never guessed.
TEST(FtpUrl, AnAddressWithTwoReadingsIsRefused) {
  for (const char* url : {"FTP://velm:pa@ss@127.0.0.1:2121/ftp/rel@v5/a.zip",
                          "ftp://host/ftp/rel@v5/a.zip", "FTP://u:p@host/x@evil:21/y"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(net::parse_ftp_url(url));
  }
}

TEST(FtpUrl, PathsAndNamesAreEncodedSoTheyReadBackUnchanged) {
  EXPECT_EQ(net::ftp_url_path("/ftp/upload/backups/"), "/ftp/upload/backups/");
  EXPECT_EQ(net::ftp_url_path("/ftp/rel@v5/50%?#"), "/ftp/rel%40v5/50%25%3F%23");
  EXPECT_EQ(net::ftp_url_name("a@b/../c.zip"), "a%40b%2F..%2Fc.zip");
  EXPECT_EQ(net::ftp_url_name(std::string("a\r\nb", 4)), "a%0D%0Ab");
  const std::string folder = "/ftp/rel@v5:2121/x%41/", name = "copia@host:21#1.zip";
  auto parsed = net::parse_ftp_url("FTP://velm:pa@ss@files:2121" + net::ftp_url_path(folder) +
                                   net::ftp_url_name(name));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->account.host, "files");
  EXPECT_EQ(parsed->account.port, 2121);
  EXPECT_EQ(parsed->account.password.reveal(), "pa@ss");
  EXPECT_EQ(parsed->path, folder + name);
}

TEST(FtpUrl, TheDefaultPortIsTheCallers) {
  auto parsed = net::parse_ftp_url("FTP://u:p@host/a", 2100);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->account.port, 2100);
}

TEST(FtpUrl, BuiltAddressesCarryNoAccountAndEscapeThePath) {
  net::FtpAccount account{"127.0.0.1", 2121, "velm", host::Secret("p@ss")};
  EXPECT_EQ(net::ftp_url(account, "/ftp/upload/a b%.zip"),
            "ftp://127.0.0.1:2121/ftp/upload/a%20b%25.zip");
  EXPECT_EQ(net::ftp_url(account, "/ftp/x", true), "ftp://127.0.0.1:2121/%2Fftp/x");
  EXPECT_EQ(net::ftp_url(account, "rel/x"), "ftp://127.0.0.1:2121/rel/x");
}

}  // namespace
