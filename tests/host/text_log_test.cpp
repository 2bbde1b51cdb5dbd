#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "host/codepage.h"
#include "host/text_log.h"

namespace {

TEST(TextLog, AppendsCodePage1252LinesWithCrLf) {
  testsupport::TestHost t;
  auto& files = t.host().files();
  ASSERT_TRUE(host::append_line(files, "log_transicion.txt", "Atención"));
  ASSERT_TRUE(host::append_line(files, "C:\\Velmora\\LOG_TRANSICION.TXT", "Ñ"));
  std::string bytes = files.read_file("C:\\Velmora\\log_transicion.txt");
  EXPECT_EQ(bytes, "Atenci\xF3n\r\n\xD1\r\n");
  EXPECT_EQ(host::cp1252::to_utf8(bytes), "Atención\r\nÑ\r\n");
}

TEST(TextLog, NeverThrowsIntoTheCaller) {
  testsupport::TestHost t;
  EXPECT_FALSE(host::append_line(t.host().files(), "Q:\\nowhere\\log.txt", "x"));
  EXPECT_FALSE(host::append_line(t.host().files(), "C:\\missing\\folder\\log.txt", "x"));
}

TEST(CodePage, ConvertsBothWays) {
  EXPECT_EQ(host::cp1252::from_utf8("€ñ"), "\x80\xF1");
  EXPECT_EQ(host::cp1252::to_utf8("\x80\xF1"), "€ñ");
  EXPECT_EQ(host::cp1252::from_utf8("漢"), "?");  // outside the code page
  EXPECT_EQ(host::cp1252::to_utf8("\x81"), "\xEF\xBF\xBD");
  EXPECT_EQ(host::cp1252::from_utf8("plain"), "plain");
}

}  // namespace
