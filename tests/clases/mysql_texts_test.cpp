#include <gtest/gtest.h>

#include "clases/mysql_batch.h"
#include "clases/mysql_cursor.h"
#include "clases/mysql_restauracion.h"
#include "clases/mysql_statements.h"
#include "fixtures/test_host.h"
#include "host/host.h"

namespace velmora {
namespace {

TEST(MySqlTexts, ConnectionStringKeepsPlainValuesAndBracesTheOthers) {
  EXPECT_EQ(mysql_texts::query_connection(
                {"MySQL ODBC 5.1 Driver", "localhost", "luskix", "root", "Abc123xyz"}),
            "DRIVER={MySQL ODBC 5.1 Driver};SERVER=localhost;DATABASE=luskix;UID= root "
            ";PWD=Abc123xyz ;OPTION=3;NO_PROMPT=1");
  // A password cannot add attributes of its own to the string.
  EXPECT_EQ(mysql_texts::query_connection({"D", "h", "db", "u", "x;SOCKET=/tmp/s"}),
            "DRIVER={D};SERVER=h;DATABASE=db;UID= u ;PWD={x;SOCKET=/tmp/s} ;OPTION=3;NO_PROMPT=1");
  EXPECT_EQ(mysql_texts::odbc_value("a}b"), "{a}}b}");
  EXPECT_EQ(mysql_texts::odbc_value(" lead"), "{ lead}");
  EXPECT_EQ(mysql_texts::grants_connection("MySQL ODBC 5.1 Driver", "root", "p=q"),
            "Driver={MySQL ODBC 5.1 Driver};Server=localhost;User=root;Password={p=q};"
            "Database=mysql;");
}

TEST(MySqlTexts, SqlLiteralsCannotCloseTheirQuotes) {
  EXPECT_EQ(mysql_texts::sql_literal("Abc123xyz"), "Abc123xyz");
  EXPECT_EQ(mysql_texts::sql_literal("a' OR '1"), "a'' OR ''1");
  EXPECT_EQ(mysql_texts::sql_literal("back\\"), "back\\\\");
  EXPECT_EQ(mysql_texts::sql_identifier("lus`kix"), "`lus``kix`");
}

TEST(MySqlTexts, StatementsWithPasswordsAreRecognised) {
  struct Case {
    const char* statement;
    bool secret;
  };
  for (const Case& c :
       {Case{"SELECT 1", false}, Case{"select * from articulos", false},
        Case{"CREATE USER 'u'@'%' identified by 'x'", true},
        Case{"GRANT ALL ON *.* TO 'root'@'%' IDENTIFIED BY 'x'", true},
        Case{"SET PASSWORD FOR 'root'@'localhost' = PASSWORD('x')", true},
        Case{"alter user root identified via mysql_native_password using 'x'", true},
        Case{"ALTER USER 'u'@'%' PASSWORD EXPIRE", true}}) {
    EXPECT_EQ(mysql_texts::carries_password(c.statement), c.secret) << c.statement;
  }
}

TEST(MySqlBatch, DumpBatchCarriesNoPasswordAndQuotesEveryPath) {
  const std::string text =
      mysql_batch::backup({"C:\\Program Files\\My SQL\\bin\\", "C:\\Velmora\\tmp\\backup__A.cnf",
                           "luskix", "C:\\Luskix\\BACKUP\\backup.sql"});
  EXPECT_EQ(text,
            "\r\n@echo off\r\necho Creando copia de seguridad...\r\n"
            "\"C:\\Program Files\\My SQL\\bin\\mysqldump.exe\" "
            "--defaults-extra-file=\"C:\\Velmora\\tmp\\backup__A.cnf\" \"luskix\" > "
            "\"C:\\Luskix\\BACKUP\\backup.sql\"\r\n\r\n"
            "if errorlevel 1 echo Error: No se pudo respaldar la base de datos.\r\n"
            "if errorlevel 1 exit /b 1\r\n"
            "echo Copia de seguridad finalizada correctamente.\r\n");
}

TEST(MySqlBatch, RestoreStopsAtTheFirstFailedStep) {
  const std::string text = mysql_batch::restore(
      {"C:\\Velmora\\mysql-server\\bin", "C:\\t\\r.cnf", "luskix", "C:\\b\\backup.sql"});
  const std::string client =
      "\"C:\\Velmora\\mysql-server\\bin\\mysql.exe\" --defaults-extra-file=\"C:\\t\\r.cnf\"";
  const std::string failed =
      "if errorlevel 1 echo Error: No se pudo restaurar la base de datos.\r\n"
      "if errorlevel 1 exit /b 1\r\n";
  EXPECT_EQ(text,
            "@echo off\r\necho Restaurando la base de datos...\r\n"
            "echo Eliminando base de datos si existe...\r\n" +
                client + " -e \"DROP DATABASE IF EXISTS `luskix`;\"\r\n" + failed +
                "echo Creando base de datos...\r\n" + client +
                " -e \"CREATE DATABASE `luskix`;\"\r\n" + failed +
                "echo Restaurando datos desde C:\\b\\backup.sql ...\r\n" + client +
                " \"luskix\" < \"C:\\b\\backup.sql\"\r\n" + failed +
                "echo Restauración completada con éxito.\r\n");
}

TEST(MySqlBatch, PathsStayTextInEveryLine) {
  const std::string text = mysql_batch::restore(
      {"C:\\Velmora\\bin", "C:\\t\\r.cnf", "luskix", "C:\\R&D 100%\\backup.sql"});
  EXPECT_NE(text.find("echo Restaurando datos desde C:\\R^&D 100%%\\backup.sql ...\r\n"),
            std::string::npos);
  EXPECT_NE(text.find(" < \"C:\\R&D 100%%\\backup.sql\"\r\n"), std::string::npos);
}

TEST(MySqlBatch, CopyBeforeARestoreAsksForTheDatabaseThenDumpsItWhole) {
  const mysql_batch::DumpLines lines{"C:\\Velmora\\mysql-server\\bin", "C:\\t\\r.cnf", "lus'kix",
                                     "C:\\t\\r_copia.sql"};
  const std::string client =
      "\"C:\\Velmora\\mysql-server\\bin\\mysql.exe\" --defaults-extra-file=\"C:\\t\\r.cnf\"";
  EXPECT_EQ(mysql_batch::safety_dump(lines, "C:\\t\\r_copia.txt"),
            "@echo off\r\necho Copiando la base de datos actual...\r\n" + client +
                " -N -e \"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                "'lus''kix';\" > \"C:\\t\\r_copia.txt\"\r\nif errorlevel 1 exit /b 1\r\n"
                "\"C:\\Velmora\\mysql-server\\bin\\mysqldump.exe\" "
                "--defaults-extra-file=\"C:\\t\\r.cnf\" "
                "--routines --events \"lus'kix\" > \"C:\\t\\r_copia.sql\"\r\nif errorlevel 1 exit "
                "/b 2\r\n");
  EXPECT_EQ(mysql_batch::drop(lines), "@echo off\r\n" + client +
                                          " -e \"DROP DATABASE IF EXISTS `lus'kix`;\"\r\n"
                                          "if errorlevel 1 exit /b 1\r\n");
}

TEST(MySqlRestore, ADumpThatTheProgramBeganMustEndWithItsCompletionLine) {
  testsupport::TestHost test;
  const host::FileSystem& files = test.host().files();
  const std::string rows(8000, 'x');  // longer than the tail the check reads
  struct Case {
    const char* name;
    std::string text;
    bool content;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"empty", "", false, true},
      {"blanks", " \r\n\t\r\n", false, true},
      {"blanks past the first piece read", std::string(70000, ' ') + "\n", false, true},
      {"text past the first piece read", std::string(70000, '\n') + "SELECT 1;", true, true},
      {"a script of one's own", "CREATE TABLE t (x INT);\n", true, true},
      {"MySQL dump, whole",
       "-- MySQL dump 10.13  Distrib 5.5.62\n" + rows +
           "\n-- Dump completed on 2027-01-01 10:30:00\r\n\r\n",
       true, true},
      {"MariaDB dump after its sandbox line, whole",
       "/*M!999999\\- enable the sandbox mode */ \n-- MariaDB dump 10.19\n" + rows +
           "\n-- Dump completed\n",
       true, true},
      {"dump cut short", "-- MySQL dump 10.13\n" + rows, true, false},
      {"completion line not last", "-- MariaDB dump 10.19\n-- Dump completed\nINSERT", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.write_file("C:\\dump.sql", c.text);
    EXPECT_EQ(mysql_restauracion::tiene_contenido(files, "C:\\dump.sql"), c.content);
    EXPECT_EQ(mysql_restauracion::completo(files, "C:\\dump.sql"), c.whole);
  }
}

TEST(MySqlBatch, OptionFileQuotesTheAccount) {
  EXPECT_EQ(mysql_batch::option_file("root", "a\"b\\c"),
            "[client]\r\nuser=\"root\"\r\npassword=\"a\\\"b\\\\c\"\r\n");
}

TEST(MySqlBatch, AccountValuesThatWouldAddOptionsAreRefused) {
  for (const char* good : {"root", "p@ss:\"w0rd\"\\#;=[client] ñ", ""})
    EXPECT_TRUE(mysql_batch::fits_option_file(good)) << good;
  for (const std::string& bad :
       {std::string("clave\ninit-command=DROP DATABASE victima;#"), std::string("clave\r"),
        std::string("a\0b", 3), std::string("a\x1a"), std::string("tab\there")})
    EXPECT_FALSE(mysql_batch::fits_option_file(bad));
}

TEST(MySqlBatch, TextsThatWouldChangeTheLineAreRefused) {
  EXPECT_TRUE(mysql_batch::fits_batch_line("C:\\Program Files (x86)\\a&b <c>\\"));
  EXPECT_FALSE(mysql_batch::fits_batch_line("luskix\" & del *.* & \""));

  EXPECT_FALSE(mysql_batch::fits_batch_line("a\r\nformat c:"));
}

TEST(MySqlCursor, ResultColumnsBecomeValidDistinctFields) {
  using host::odbc::SqlType;
  using xbase::FieldType;
  const auto specs = mysql_cursor::columns_of({
      {.name = "Grants for root@localhost", .type = SqlType::kVarChar, .width = 1024},
      {.name = "1", .type = SqlType::kInteger, .width = 10},
      {.name = "precio", .type = SqlType::kDecimal, .width = 12, .decimals = 2},
      {.name = "Grants for root@%", .type = SqlType::kChar, .width = 30},
      {.name = "alta", .type = SqlType::kTimestamp, .width = 19},
      {.name = "total", .type = SqlType::kBigInt, .width = 19},
  });
  ASSERT_EQ(specs.size(), 6u);
  EXPECT_EQ(specs[0].name, "GRANTS_FOR");
  EXPECT_EQ(specs[0].type, FieldType::memo);  // wider than a character field holds
  EXPECT_EQ(specs[1].name, "EXP_2");
  EXPECT_EQ(specs[1].type, FieldType::integer);
  EXPECT_EQ(specs[2].type, FieldType::numeric);
  EXPECT_EQ(specs[2].width, 14);  // digits, sign and point
  EXPECT_EQ(specs[2].decimals, 2);
  EXPECT_EQ(specs[3].name, "GRANTS_F_1");
  EXPECT_EQ(specs[3].width, 30);
  EXPECT_EQ(specs[4].type, FieldType::datetime);
  EXPECT_EQ(specs[5].type, FieldType::numeric);
  EXPECT_EQ(specs[5].width, 20);
}

}  // namespace
}  // namespace velmora
