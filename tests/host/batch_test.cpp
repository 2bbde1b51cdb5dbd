// The batch host as cmd.exe runs batch files and command lines: real velmora-cmd processes over
// a temporary host.
#include <gtest/gtest.h>

#include "batch_fixture.h"
#include "host/batch/command_table.h"

namespace {

using testsupport::BatchHostTest;

using BatchLanguage = BatchHostTest;

TEST_F(BatchLanguage, AnUnknownCommandGivesCmdsMessageAndStatus9009) {
  auto r = run("cmd.exe /C frobnicate --now");
  EXPECT_EQ(r.status, 9009);
  EXPECT_EQ(r.output,
            "'frobnicate' is not recognized as an internal or external command,\r\n"
            "operable program or batch file.\r\n");
}

TEST_F(BatchLanguage, ExitAndErrorlevelDecideTheStatus) {
  // Each row runs as a batch file of its own. In the first, exit /b 7 must stop the batch before
  // the echo. A bare exit /b keeps the status already there, so 9009 comes through, and an
  // unclosed block is a syntax error that ends with 1.
  struct Case {
    const char* batch;
    int status;
    const char* result;  // content of C:\r.txt, or null when the file must not exist
  } cases[] = {
      {"@echo off\r\nexit /b 7\r\necho never> C:\\r.txt\r\n", 7, nullptr},
      {"@echo off\r\nfrobnicate\r\nif errorlevel 1 (\r\n  echo failed> C:\\r.txt\r\n"
       "  exit /b 4\r\n) else (\r\n  echo ok> C:\\r.txt\r\n)\r\n",
       4, "failed\r\n"},
      {"@echo off\r\ncd .\r\nif errorlevel 1 (echo failed> C:\\r.txt) else (echo ok> "
       "C:\\r.txt)\r\n",
       0, "ok\r\n"},
      {"cd .\r\nif not errorlevel 1 echo fine> C:\\r.txt\r\n", 0, "fine\r\n"},
      {"frobnicate\r\n", 9009, nullptr},
      {"frobnicate\r\nexit /b\r\n", 9009, nullptr},
      {"echo unclosed (\r\n(\r\necho x\r\n", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batch);
    // A file left by an earlier row would make the check for a missing file fail, or let a row
    // pass on old content.
    if (host().files().file_exists("C:\\r.txt")) host().files().remove_file("C:\\r.txt");
    write("C:\\Velmora\\t.bat", c.batch);
    EXPECT_EQ(run("cmd /c \"C:\\Velmora\\t.bat\"").status, c.status);
    if (c.result) {
      EXPECT_EQ(read("C:\\r.txt"), c.result);
    } else {
      EXPECT_FALSE(host().files().file_exists("C:\\r.txt"));
    }
  }
}

TEST_F(BatchLanguage, VariablesExpandAsInBatchFilesAndOnTheCommandLine) {
  // In a batch file an undefined variable becomes empty and %% becomes one %, hence "100% []".
  write("C:\\Velmora\\v.bat", "@echo off\r\necho %USERNAME% 100%% [%UNDEFINED%]> C:\\v.txt\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\v.bat").status, 0);
  EXPECT_EQ(read("C:\\v.txt"), "operador 100% []\r\n");

  // On the command line the rules differ: an undefined name stays as written and %% is not
  // reduced.
  EXPECT_EQ(run("cmd /C echo %UNDEFINED% 5%% %COMPUTERNAME%> C:\\v.txt").status, 0);
  EXPECT_EQ(read("C:\\v.txt"), "%UNDEFINED% 5%% CENTRAL\r\n");
}

TEST_F(BatchLanguage, QuotesAndCaretsKeepSpecialCharactersAsText) {
  host().files().make_folders("C:\\out dir");
  // Quotes and the caret each turn & into text. The space before the first > belongs to the echoed
  // text, which is why the expected line ends in a blank. In "echo one& echo two>> file" the
  // redirection binds to the second command only, so "one" goes to the output.
  write("C:\\Velmora\\q.bat",
        "@echo off\r\necho \"a & b > c\" > \"C:\\out dir\\q.txt\"\r\necho x ^& y>> \"C:\\out "
        "dir\\q.txt\"\r\necho one& echo two>> \"C:\\out dir\\q.txt\"\r\n");
  auto r = run("cmd /C \"C:\\Velmora\\q.bat\"");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "one\r\n");
  EXPECT_EQ(read("C:\\out dir\\q.txt"), "\"a & b > c\" \r\nx & y\r\ntwo\r\n");
}

TEST_F(BatchLanguage, ErrorOutputAndBlocksAreRedirectedToo) {
  // The redirection after the closing bracket covers the whole block. Within it 2>&1 sends the
  // error text to the block's output, so both lines reach block.txt in order and nothing is left
  // for the console.
  write("C:\\Velmora\\e.bat",
        "@echo off\r\n(\r\n  echo first\r\n  frobnicate 2>&1\r\n) > C:\\block.txt\r\n"
        "frobnicate 2> C:\\err.txt\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\e.bat").output, "");
  EXPECT_EQ(read("C:\\block.txt"), "first\r\n" + host::batch::not_recognized_message("frobnicate"));
  EXPECT_EQ(read("C:\\err.txt"), host::batch::not_recognized_message("frobnicate"));
}

TEST_F(BatchLanguage, RedirectionsThatCannotOpenFailTheCommand) {
  // The input is opened before the command runs, so echo prints nothing and only the error message
  // appears.
  auto missing_input = run("cmd /C echo x < C:\\missing.txt");
  EXPECT_EQ(missing_input.status, 1);
  EXPECT_EQ(missing_input.output, "The system cannot find the file specified.\r\n");
  EXPECT_EQ(run("cmd /C echo x > C:\\no\\such\\folder\\x.txt").status, 1);
  EXPECT_EQ(run("cmd /C echo hidden > nul").output, "");
}

TEST_F(BatchLanguage, TheBatchKnowsWhereItLies) {
  // %~dp0 ends with a backslash, and %1 is empty because the batch is called without arguments.
  write("C:\\Velmora\\mysql-connector-win32\\install.bat",
        "echo %~dp0 %~nx0 [%1]> C:\\where.txt\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\mysql-connector-win32\\install.bat").status, 0);
  EXPECT_EQ(read("C:\\where.txt"), "C:\\Velmora\\mysql-connector-win32\\ install.bat []\r\n");
}

TEST_F(BatchLanguage, TextsStayInCodePage1252) {
  // The literal is split after \xF1 because the following "a" would otherwise be read as one more
  // hex digit. The single byte F1 must reach the file unchanged, not as a two-byte UTF-8 sequence.
  write("C:\\Velmora\\n.bat",
        "echo Espa\xF1"
        "a> C:\\n.txt\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\n.bat").status, 0);
  EXPECT_EQ(read("C:\\n.txt"),
            "Espa\xF1"
            "a\r\n");
}

TEST_F(BatchLanguage, CdChangesTheFolderOfTheCommandsThatFollow) {
  host().files().make_folders("C:\\Velmora\\sub dir");
  // The first cd has blanks around it and a backslash before the closing quote, and must still
  // work. The last cd fails, and as the final command it gives the batch its status of 1.
  write("C:\\Velmora\\c.bat",
        " cd \"C:\\Velmora\\sub dir\\\" \r\necho here> here.txt\r\ncd ..\r\n"
        "echo up> up.txt\r\ncd /d C:\\missing\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\c.bat").status, 1);
  EXPECT_EQ(read("C:\\Velmora\\sub dir\\here.txt"), "here\r\n");
  EXPECT_EQ(read("C:\\Velmora\\up.txt"), "up\r\n");
}

TEST_F(BatchLanguage, TheCommandLineKeepsTheQuotesOfOneProgramName) {
  write("C:\\Program Files\\Velmora\\p.bat", "echo ran> C:\\p.txt\r\n");
  // Here the quotes enclose the name of one program with a space in it, so they must stay; without
  // them the name would end at "C:\Program".
  EXPECT_EQ(run("cmd.exe /C \"C:\\Program Files\\Velmora\\p.bat\" ignored").status, 0);
  EXPECT_EQ(read("C:\\p.txt"), "ran\r\n");
  // Around a whole line, the outer quotes go.
  EXPECT_EQ(run("cmd /C \"echo \"in\"> C:\\p.txt\"").status, 0);
  EXPECT_EQ(read("C:\\p.txt"), "\"in\"\r\n");
}

TEST_F(BatchLanguage, ABatchNamedInABatchTakesOverFromIt) {
  // Without CALL, control doesn't come back from b.bat: the echo after it never runs and the
  // status is the 3 that b.bat exits with.
  write("C:\\Velmora\\a.bat", "C:\\Velmora\\b.bat\r\necho back> C:\\back.txt\r\n");
  write("C:\\Velmora\\b.bat", "echo in b> C:\\b.txt\r\nexit /b 3\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\a.bat").status, 3);
  EXPECT_TRUE(host().files().file_exists("C:\\b.txt"));
  EXPECT_FALSE(host().files().file_exists("C:\\back.txt"));
}

TEST_F(BatchLanguage, StartRunsACommandOnItsOwn) {
  write("C:\\Velmora\\s.bat", "echo started> C:\\s.txt\r\nexit /b 5\r\n");
  // With /wait the status of the started batch, 5, comes back, and s.txt is complete before it is
  // read.
  EXPECT_EQ(run("cmd /C start /wait C:\\Velmora\\s.bat").status, 5);
  EXPECT_EQ(read("C:\\s.txt"), "started\r\n");

  auto missing = run("cmd /C start nothere.exe /q");
  EXPECT_EQ(missing.status, 9059);
  EXPECT_EQ(missing.output, "The system cannot find the file nothere.exe.\r\n");
}

}  // namespace
