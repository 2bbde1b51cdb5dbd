// "mysql.exe" and "mysqldump.exe" lines of batch files, run by the batch host.
#include <gtest/gtest.h>

#include "fixtures/mariadb_server.h"
#include "fixtures/test_host.h"
#include "host/batch/shell.h"

namespace host::batch {
namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test, so the
// pointer must not be deleted here and the server may be used from fixtures and tests, not from
// other static initializers.
auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

class MySqlCommandsTest : public ::testing::Test {
 protected:
  // The host settings take the server's connection values, so the server must be running before
  // the fixture is built.
  MySqlCommandsTest() : test_({.extra_toml = mariadb->server().settings_toml()}) {
    // Empty files mark the two programs as present in the folder; a path to a program that is
    // absent ends in status 9009.
    test_.put_file("Velmora/mysql-server/bin/mysql.exe", "");
    test_.put_file("Velmora/mysql-server/bin/mysqldump.exe", "");
    // The server is shared by the tests of this program, so the database is made afresh for each
    // of them. This also drops the table "otra" that one of them creates.
    mariadb->server().query(
        "DROP DATABASE IF EXISTS tienda; CREATE DATABASE tienda;"
        "CREATE TABLE tienda.cajas (id INT); INSERT INTO tienda.cajas VALUES (1), (2)");
    files().write_file("C:\\Velmora\\cuenta.cnf", "[client]\r\nuser=\"root\"\r\npassword=\"" +
                                                      mariadb->server().root_password() + "\"\r\n");
  }
  const FileSystem& files() { return test_.host().files(); }
  int run_batch(const std::string& text) {
    files().write_file("C:\\Velmora\\prueba.bat", text);
    return Shell(test_.host()).run("cmd.exe /C \"C:\\Velmora\\prueba.bat\"").exit_code;
  }

  testsupport::TestHost test_;
};

// Opens a quote that the caller closes after the program name, as in kBin + "mysql.exe\"".
constexpr const char* kBin = "\"C:\\Velmora\\mysql-server\\bin\\";

TEST_F(MySqlCommandsTest, DumpAndLoadThroughAnOptionFile) {
  // MySQL programs accept this option only as the first one, so it is put right after the program
  // name.
  const std::string options = " --defaults-extra-file=\"C:\\Velmora\\cuenta.cnf\"";
  ASSERT_EQ(run_batch(std::string("@echo off\r\n") + kBin + "mysqldump.exe\"" + options +
                      " \"tienda\" > \"C:\\Velmora\\d.sql\"\r\n"),
            0);
  EXPECT_NE(files().read_file("C:\\Velmora\\d.sql").find("CREATE TABLE `cajas`"),
            std::string::npos);

  // With the table dropped, the two rows counted at the end can come from nowhere but the loaded
  // dump.
  mariadb->server().query("DROP TABLE tienda.cajas");
  ASSERT_EQ(run_batch(std::string("@echo off\r\n") + kBin + "mysql.exe\"" + options +
                      " tienda < \"C:\\Velmora\\d.sql\"\r\n"),
            0);
  EXPECT_EQ(mariadb->server().query("SELECT COUNT(*) FROM tienda.cajas"), "2\n");
}

TEST_F(MySqlCommandsTest, ClientStatementsWithTheAccountOnTheCommandLine) {
  // The form a batch written elsewhere may carry: user and password as options.
  EXPECT_EQ(
      run_batch(std::string(kBin) + "mysql.exe\" -u root -p" + mariadb->server().root_password() +
                " -e \"CREATE TABLE tienda.otra (x INT);\"\r\n"),
      0);
  // "cajas" comes from the fixture and "otra" from the batch, which shows that the statement
  // reached the same server.
  EXPECT_EQ(mariadb->server().query("SHOW TABLES", "tienda"), "cajas\notra\n");
}

TEST_F(MySqlCommandsTest, FailuresReachTheErrorLevel) {
  // The wrong password must still show when the output is redirected, so the redirection may not
  // replace the program's status with its own success.
  EXPECT_NE(run_batch(std::string(kBin) +
                      "mysqldump.exe\" -u root -pwrong tienda > \"C:\\Velmora\\d.sql\"\r\n"
                      "if errorlevel 1 exit /b 7\r\n"),
            0);
  // "if errorlevel 1" holds for a status of 1 or more, so 7 proves that the failure reached the
  // next line of the batch.
  EXPECT_EQ(run_batch(std::string(kBin) + "mysqldump.exe\" -u root -pwrong tienda\r\n"
                                          "if errorlevel 1 exit /b 7\r\n"),
            7);
  // A program that the folder does not hold is unknown, as on Windows (status 9009).
  EXPECT_EQ(run_batch("\"C:\\Nada\\mysqldump.exe\" tienda\r\nif errorlevel 9009 exit /b 3\r\n"), 3);
}

}  // namespace
}  // namespace host::batch
