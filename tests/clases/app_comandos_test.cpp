// The application object's Windows commands over the batch host: the batch runner, the
// elevated firewall and sharing commands, and the checks.
#include <filesystem>
#include <fstream>

#include "host/com_registry.h"
#include "host/error.h"
#include "host/state/firewall.h"
#include "windows_fixture.h"

namespace {

using testsupport::WindowsRun;

class AppComandos : public WindowsRun {
 protected:
  // Built anew over the host's state at each call, so a test looks again after every command
  // instead of keeping an older view.
  host::state::Firewall firewall() { return host::state::Firewall(host().state()); }
};

// The -1 comes without any batch being written, so it is the runner's own answer and not a status
// from the batch host.
TEST_F(AppComandos, AnEmptyCommandRunsNothing) {
  EXPECT_EQ(oapp().ejecutar_comando_windows("", "C:\\Velmora\\", "x.bat"), -1);
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\x.bat"));
}

TEST_F(AppComandos, TheBatchHoldsTheCommandExactlyAndIsGoneAfterwards) {
  // The batch copies its own folder, so the copy shows the bytes it held while it ran.
  const std::string command =
      "XCOPY /E /I /Y \"C:\\Velmora\\run\\*.*\" \"C:\\Luskix\\BACKUP\\01022025_090503\\\"\r\n"
      "echo año";
  files().make_folders("C:\\Velmora\\run");
  // A file of the same name lies there first; had the runner appended to it, the old text would
  // turn up in the copy.
  write("C:\\Velmora\\run\\backup_carpeta.bat", "old content that must not stay\r\n");
  // The folder comes without a trailing backslash here and with one in the other tests; both forms
  // have to work.
  EXPECT_EQ(oapp().ejecutar_comando_windows(command, "C:\\Velmora\\run", "backup_carpeta.bat"), 0);
  EXPECT_EQ(read("C:\\Luskix\\BACKUP\\01022025_090503\\backup_carpeta.bat"),
            "XCOPY /E /I /Y \"C:\\Velmora\\run\\*.*\" \"C:\\Luskix\\BACKUP\\01022025_090503\\\"\r\n"
            "echo a\xF1o");  // no line end added, one byte per character (code page 1252)
  // It may carry a password: it was readable by its owner only (the copy keeps the mode).
  auto mode = std::filesystem::status(
                  files().native("C:\\Luskix\\BACKUP\\01022025_090503\\backup_carpeta.bat"))
                  .permissions();
  EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\run\\backup_carpeta.bat"));
}

TEST_F(AppComandos, AFailingBatchGivesItsStatusAndLeavesNoFile) {
  // 9009 is the command interpreter's status for a command it does not know.
  EXPECT_EQ(oapp().ejecutar_comando_windows("frobnicate", "C:\\Velmora\\", "f.bat"), 9009);
  // A status above 255 has to come through whole: cut to one byte, 1060 would arrive as 36.
  EXPECT_EQ(oapp().ejecutar_comando_windows("@echo off\r\nexit /b 1060", "C:\\Velmora\\", "f.bat"),
            1060);
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\f.bat"));
  // A folder that does not exist: the error reaches the caller and nothing stays.
  EXPECT_THROW(oapp().ejecutar_comando_windows("echo x", "C:\\Nowhere\\", "f.bat"), host::Error);
}

TEST_F(AppComandos, ABatchThatNeverEndsIsStoppedAtTheTimeLimit) {
  // The same host root with a time limit of two seconds.
  std::string text;
  {
    std::ifstream in(test_host_.settings_file());
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The 20 is the length of the text searched for. If the fixture's settings stopped holding that
  // text, find would give npos and replace would throw, so the test cannot go on with the long
  // limit unnoticed.
  text.replace(text.find("timeout_seconds = 60"), 20, "timeout_seconds = 2");
  const std::string quick = test_host_.settings_file() + ".quick.toml";
  {
    // The inner block closes the stream, so the text is on disk before the settings are loaded
    // from it.
    std::ofstream out(quick);
    out << text;
  }
  std::filesystem::permissions(
      quick, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto settings = host::Settings::load(quick);
  host::Host quick_host(settings);
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run(quick_host, dialogs);
  velmora::app quick_app(run);

  // A batch that names itself hands over to itself for ever.
  auto begin = std::chrono::steady_clock::now();
  int status =
      quick_app.ejecutar_comando_windows("\"C:\\Velmora\\loop.bat\"", "C:\\Velmora\\", "loop.bat");
  EXPECT_NE(status, 0);
  // Twenty seconds leaves slack over the limit of two, yet stays below the usual 60, so passing
  // shows that the short limit was the one applied.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
  EXPECT_FALSE(quick_host.files().file_exists("C:\\Velmora\\loop.bat"));
}

// Nothing looks for an existing rule here: two calls leave two rules of the same name, unlike the
// product's rules in the next test.
TEST_F(AppComandos, TheDatabasePortRuleIsAddedEveryTime) {
  EXPECT_TRUE(oapp().habilitar_puerto_mysql());
  auto rules = firewall().rules_named("VelmoraServer");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].direction, "in");
  EXPECT_EQ(rules[0].action, "allow");
  EXPECT_EQ(rules[0].protocol, "tcp");
  EXPECT_EQ(rules[0].local_port, "3306");
  EXPECT_TRUE(oapp().habilitar_puerto_mysql());
  EXPECT_EQ(firewall().rules_named("VelmoraServer").size(), 2u);
  EXPECT_EQ(dialog_texts("status").front(), "Configurando la seguridad de la App ... 0");
}

TEST_F(AppComandos, TheProductRulesAreReplacedNotAddedTo) {
  // The second round would leave four rules if the old pair were not removed first. The spaces
  // around both arguments must be trimmed, and the missing backslash put between folder and file
  // name.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(
        oapp().habilitar_app_en_firewall(" C:\\Archivos de programa\\Velmora ", " velmora.exe "));
  }
  auto rules = firewall().rules_named("VelmoraApp");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].direction, "in");
  EXPECT_EQ(rules[1].direction, "out");
  for (const auto& rule : rules) {
    EXPECT_EQ(rule.program, "C:\\Archivos de programa\\Velmora\\velmora.exe");
    EXPECT_TRUE(rule.enabled);
  }
  auto notes = dialog_texts("status");
  // Three notes a round, numbered from 1, over two rounds.
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[0], "Configurando la seguridad de la App ... 1");
  EXPECT_EQ(notes[2], "Configurando la seguridad de la App ... 3");
}

TEST_F(AppComandos, TheProductRulesNeedBothArguments) {
  EXPECT_FALSE(oapp().habilitar_app_en_firewall("C:\\Velmora\\", ""));
  EXPECT_FALSE(oapp().habilitar_app_en_firewall("", "velmora.exe"));
  EXPECT_TRUE(firewall().rules().empty());
  // No note either: the arguments are checked before the first step is announced.
  EXPECT_TRUE(dialog_texts("status").empty());
}

// Each folder holds something the command interpreter gives a meaning to: & joins commands, %
// marks a variable and a line break ends the line. Such a name is refused as a whole, not quoted
// or altered, and no rule is added.
TEST_F(AppComandos, AFolderNameHoldingAnAmpersandNeverRunsASecondCommand) {
  for (const char* folder :
       {"C:\\A&B", "C:\\x' & echo pwned> C:\\pwned.txt & '", "C:\\%TEMP%", "C:\\a\r\nb"}) {
    SCOPED_TRACE(folder);
    // Cleared every round, so a flag left by the folder before cannot pass for this one's.
    oapp().error_hubo = false;
    EXPECT_FALSE(oapp().habilitar_app_en_firewall(folder, "velmora.exe"));
    EXPECT_TRUE(oapp().error_hubo);
    EXPECT_NE(oapp().error_mensaje.value_or("").find("carácter no permitido"), std::string::npos);
  }
  EXPECT_TRUE(firewall().rules().empty());
  EXPECT_FALSE(files().file_exists("C:\\pwned.txt"));
}

TEST_F(AppComandos, FileSharingSwitchesTheRuleGroup) {
  EXPECT_TRUE(oapp().configurar_uso_compartido("oN"));
  // Polled, because the call may return before the elevated command has changed the rules.
  EXPECT_TRUE(
      eventually([&] { return firewall().group_enabled("File and Printer Sharing") == true; }));
  // Only "on", in upper or lower case, switches the group on; the empty string and other words
  // tried here switch it off.
  for (const char* off : {"OFF", "", "no"}) {
    // Switched on again before each value; otherwise the second and third would pass on a group
    // that was off already.
    EXPECT_TRUE(oapp().configurar_uso_compartido("ON"));
    EXPECT_TRUE(
        eventually([&] { return firewall().group_enabled("File and Printer Sharing") == true; }));
    EXPECT_TRUE(oapp().configurar_uso_compartido(off));
    EXPECT_TRUE(
        eventually([&] { return firewall().group_enabled("File and Printer Sharing") == false; }));
  }
}

TEST_F(AppComandos, TheElevatedStartAnswersAboveThirtyTwo) {
  // As with the Windows shell's own start function, a value above 32 means started and one up to
  // 32 means failed. It says nothing of how the command ended, so the rule is awaited separately.
  EXPECT_GT(oapp().shellexecuteex(
                "/c netsh advfirewall firewall add rule name=Probe dir=in action=allow"),
            32);
  EXPECT_TRUE(eventually([&] { return firewall().rules_named("Probe").size() == 1; }));
}

TEST_F(AppComandos, TheComponentCheckNamesEveryMissingLibrary) {
  // Filled beforehand to show that the check replaces the caller's text; the messages themselves
  // are joined with nothing between them.
  std::string missing = "previous text";
  EXPECT_FALSE(oapp().check_app_components(missing));
  EXPECT_EQ(missing,
            "Falta libreria de comunicacion web MSSOAP"
            "Falta libreria foxtools.fll"
            "Falta libreria de conexion ftptransfer.dll"
            "Faltan librerias de compresion azip32 aunzip32");

  host().com().register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
  // Names in mixed case, to show that the lookup ignores case.
  for (const char* file : {"foxtools.fll", "FTPTRANSFER.DLL", "aZip32.dll"}) {
    write(std::string("C:\\Velmora\\") + file, "x");
  }
  write("C:\\Velmora\\data\\aUnZip32.dll", "x");
  // The fourth library lies apart from the other three and is found through the search path.
  run_.session().set_search_path("C:\\Velmora\\data");
  std::string none;
  EXPECT_TRUE(oapp().check_app_components(none)) << none;
  EXPECT_EQ(none, "");
}

TEST_F(AppComandos, TheScreenAndAdministratorChecksFollowTheHost) {
  // 1024x600 fails on height alone and 1000x800 on width alone, so both measures have to be met.
  struct Case {
    int width, height;
    bool passes;
  } cases[] = {{1024, 625, true}, {1024, 600, false}, {1000, 800, false}, {1920, 1080, true}};
  for (const auto& c : cases) {
    host().facts().screen_width = c.width;
    host().facts().screen_height = c.height;
    EXPECT_EQ(oapp().verificar_resolucion_pantalla(), c.passes) << c.width << "x" << c.height;
  }
  host().facts().administrator = true;
  EXPECT_TRUE(oapp().es_usuario_admin());
  host().facts().administrator = false;
  EXPECT_FALSE(oapp().es_usuario_admin());
  EXPECT_FALSE(oapp().habilitar_puerto_mysql());  // the elevation is refused
  // Still true with the administrator fact off, so this result does not depend on elevation.
  EXPECT_TRUE(oapp().sincronizar_fechahora_central("CUALQUIERA"));
}

}  // namespace

namespace {

// A host whose batch host cannot be started.
class AppSinInterprete : public testsupport::WindowsRun {
 protected:
  AppSinInterprete() : WindowsRun("[host.batch]\nprogram = '/nonexistent/velmora-cmd'\n") {}
};

// The three callers report the same failed start differently: the batch runner throws, the port
// rule answers false and the elevated start gives 32 or less. The batch file is removed even
// though it never ran.
TEST_F(AppSinInterprete, ARunThatCannotStartReachesTheCallerAndLeavesNoFile) {
  EXPECT_THROW(oapp().ejecutar_comando_windows("echo x", "C:\\Velmora\\", "x.bat"), host::Error);
  EXPECT_FALSE(files().file_exists("C:\\Velmora\\x.bat"));
  EXPECT_FALSE(oapp().habilitar_puerto_mysql());
  EXPECT_LE(oapp().shellexecuteex("/c netsh advfirewall firewall delete rule name=x"), 32);
}

}  // namespace
