// The Windows commands of the batch host and the host state they leave.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_fixture.h"
#include "host/state/firewall.h"
#include "host/state/services.h"
#include "host/state/shares.h"

namespace {

using testsupport::BatchHostTest;

// Each accessor builds its view anew at each call, so a check made after run() doesn't reuse a
// view from before the command.
class BatchCommands : public BatchHostTest {
 protected:
  host::state::Firewall firewall() { return host::state::Firewall(host().state()); }
  host::state::Shares shares() { return host::state::Shares(host().state()); }
  host::state::MappedDrives drives() { return host::state::MappedDrives(host().state()); }

  // Writing the file first also creates C:\Velmora\data, which NET SHARE needs, since sharing a
  // missing folder fails. An ASSERT in a helper leaves only the helper, so a failure here is
  // recorded but the calling test still goes on.
  void share_data_folder() {
    write("C:\\Velmora\\data\\HEADVENTAS.DBF", "x");
    ASSERT_EQ(run("cmd /C NET SHARE \"velm_data\"=\"C:\\Velmora\\data\" /grant:\"operador\",CHANGE")
                  .status,
              0);
  }
};

TEST_F(BatchCommands, NetshAddsAndDeletesFirewallRules) {
  // The protocol is given as TCP and expected back as tcp, so the stored rule holds it in lower
  // case.
  const std::string add =
      "cmd /c netsh advfirewall firewall add rule name=VelmoraServer dir=in action=allow "
      "protocol=TCP localport=3306";
  EXPECT_EQ(run(add).output, "Ok.\r\n\r\n");
  // This has to be an ASSERT, because the next line takes element 0 and would read past an empty
  // list.
  ASSERT_EQ(firewall().rules_named("VelmoraServer").size(), 1u);
  auto rule = firewall().rules_named("VelmoraServer")[0];
  EXPECT_EQ(rule.direction, "in");
  EXPECT_EQ(rule.protocol, "tcp");
  EXPECT_EQ(rule.local_port, "3306");
  EXPECT_EQ(run(add).status, 0);
  EXPECT_EQ(firewall().rules_named("VelmoraServer").size(), 2u);  // a second rule, same name

  // One delete removes both rules added above, because it goes by name and not by single rule.
  EXPECT_EQ(run("cmd /c netsh advfirewall firewall delete rule name=VelmoraServer").status, 0);
  EXPECT_TRUE(firewall().rules_named("VelmoraServer").empty());
  // Deleting a name that has no rules left is a failure with its own message, not a silent
  // success.
  auto again = run("cmd /c netsh advfirewall firewall delete rule name=VelmoraServer");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.output, "\r\nNo rules match the specified criteria.\r\n\r\n");

  // The program path contains a space, so it is quoted, here with single quotes. The stored rule
  // must hold the bare path without them.
  EXPECT_EQ(run("cmd /c netsh advfirewall firewall add rule name=VelmoraApp dir=out "
                "action=allow program='C:\\Program Files\\Velmora\\velmora.exe' enable=yes")
                .status,
            0);
  EXPECT_EQ(firewall().rules_named("VelmoraApp").at(0).program,
            "C:\\Program Files\\Velmora\\velmora.exe");
  // A direction that is neither in nor out must fail the command.
  EXPECT_EQ(
      run("cmd /c netsh advfirewall firewall add rule name=X dir=sideways action=allow").status, 1);
}

TEST_F(BatchCommands, NetshSwitchesARuleGroup) {
  // The group starts switched off, so the Yes below is a real change and not a repeat of the
  // starting state.
  EXPECT_EQ(firewall().group_enabled("File and Printer Sharing"), false);
  EXPECT_EQ(run("cmd /c netsh advfirewall firewall set rule group='File and Printer Sharing' new "
                "enable=Yes")
                .status,
            0);
  EXPECT_EQ(firewall().group_enabled("File and Printer Sharing"), true);
  EXPECT_EQ(run("cmd /c netsh advfirewall firewall set rule group='File and Printer Sharing' new "
                "enable=No")
                .status,
            0);
  EXPECT_EQ(firewall().group_enabled("File and Printer Sharing"), false);
  // Setting an unknown group fails with status 1; it isn't created on the way.
  EXPECT_EQ(
      run("cmd /c netsh advfirewall firewall set rule group='No Such Group' new enable=Yes").status,
      1);
}

TEST_F(BatchCommands, NetShareAndIcaclsShareAFolderForOneUser) {
  share_data_folder();
  // The share was made as velm_data and is looked up in capitals, so share names must match
  // without regard to case.
  auto share = shares().find("VELM_DATA");
  ASSERT_TRUE(share);
  EXPECT_EQ(share->path, "C:\\Velmora\\data");
  ASSERT_EQ(share->grants.size(), 1u);
  EXPECT_EQ(share->grants[0].user, "operador");
  EXPECT_EQ(share->grants[0].right, "CHANGE");

  // Sharing the same name again is refused even with an identical folder and grant. NET answers
  // with status 2, and the real error number, 2118, appears only in the text.
  auto twice =
      run("cmd /C NET SHARE \"velm_data\"=\"C:\\Velmora\\data\" /grant:\"operador\",CHANGE");
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.output,
            "System error 2118 has occurred.\r\n\r\nThe name has already been shared.\r\n\r\n");
  EXPECT_EQ(
      run("cmd /C NET SHARE \"x\"=\"C:\\Velmora\\missing\" /grant:\"operador\",CHANGE").status, 2);

  EXPECT_EQ(run("cmd /C ICACLS \"C:\\Velmora\\data\" /grant \"operador\":(R,W,AD)").status, 0);
  // The list is asked for in capitals and with a trailing backslash, although ICACLS was given
  // neither. Both spellings must lead to the same entry.
  auto entries = host::state::AccessLists(host().state()).entries("C:\\VELMORA\\DATA\\");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].user, "operador");
  EXPECT_EQ(entries[0].rights, "(R,W,AD)");
  EXPECT_EQ(run("cmd /C ICACLS \"C:\\nowhere\" /grant \"operador\":(R)").status, 2);
}

TEST_F(BatchCommands, NetUseMapsAShareOfThisMachineToADrive) {
  share_data_folder();
  // The command goes through a batch file because %% becomes a single % only there, so NET USE
  // receives p%ss w&rd. The quotes keep the space and the & from splitting the command.
  write("C:\\Velmora\\map.bat",
        "NET USE Z: \"\\\\CENTRAL\\velm_data\" \"p%%ss w&rd\" /user:\"operador\" "
        "/persistent:yes\r\n");
  EXPECT_EQ(run("cmd /C C:\\Velmora\\map.bat").status, 0);
  EXPECT_TRUE(host().files().file_exists("Z:\\HEADVENTAS.DBF"));  // seen by this process too
  auto mapped = drives().find('Z');
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->remote, "\\\\CENTRAL\\velm_data");
  EXPECT_EQ(mapped->user, "operador");
  EXPECT_TRUE(mapped->persistent);

  auto listing = run("cmd /C NET USE").output;
  EXPECT_NE(listing.find("\r\nOK           Z:        \\\\CENTRAL\\velm_data       Microsoft "
                         "Windows Network\r\n"),
            std::string::npos)
      << listing;

  EXPECT_EQ(run("cmd /C NET USE Z: \"\\\\CENTRAL\\velm_data\"").status, 2);  // letter in use
  // The fixture names this computer CENTRAL, so OTHERPC can't be found. The attempts on Y: fail
  // one by one for an unknown computer, an unknown share and a user without a grant.
  auto other = run("cmd /C NET USE Y: \"\\\\OTHERPC\\velm_data\"");
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.output,
            "System error 53 has occurred.\r\n\r\nThe network path was not found.\r\n\r\n");
  // A refused mapping must not leave a drive behind.
  EXPECT_FALSE(host().files().folder_exists("Y:\\"));
  EXPECT_EQ(run("cmd /C NET USE Y: \"\\\\CENTRAL\\nothing\"").status, 2);
  EXPECT_EQ(run("cmd /C NET USE Y: \"\\\\CENTRAL\\velm_data\" /user:\"intruso\"").status, 2);

  EXPECT_EQ(run("cmd /C NET USE Z: /delete").status, 0);
  EXPECT_FALSE(host().files().folder_exists("Z:\\"));
}

TEST_F(BatchCommands, ScAndNetControlAServiceThatIsARealProcess) {
  // The service's program: a stand-in executable that runs until it is stopped.
  write("C:\\svc\\placeholder", "");
  auto program = host().files().native("C:\\svc") + "/svc.exe";
  std::filesystem::copy_file("/bin/sleep", program);
  host::state::Services services(host());
  // The program is a copy of sleep with the argument 300, so it stays alive for five minutes, far
  // longer than the checks need. The path is quoted apart from its argument.
  ASSERT_EQ(services.install("VelmSvc", "\"C:\\svc\\svc.exe\" 300", host::state::StartType::kAuto),
            0);

  auto started = run("cmd /C sc start velmsvc");
  EXPECT_EQ(started.status, 0) << started.output;
  EXPECT_TRUE(services.is_running("VELMSVC"));
  // The state keeps the service under its lower-case name, whatever spelling install was given.
  // Looking the pid up in /proc proves that a live process stands behind the entry.
  auto pid = host().state().read("services")["velmsvc"]["pid"].get<int>();
  EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(pid)));
  EXPECT_NE(run("cmd /C sc query VelmSvc").output.find("4  RUNNING"), std::string::npos);
  // For the same refusal sc passes the system error on as its status (1056, already running),
  // while net reduces it to 2.
  EXPECT_EQ(run("cmd /C sc start VelmSvc").status, 1056);
  EXPECT_EQ(run("cmd /C net start VelmSvc").status, 2);

  EXPECT_EQ(run("cmd /C net stop VelmSvc").status, 0);
  EXPECT_FALSE(services.is_running("VelmSvc"));
  // 1062 is the error for a service that isn't running, so a second stop is told apart from the
  // first.
  EXPECT_EQ(run("cmd /C sc stop VelmSvc").status, 1062);
  EXPECT_EQ(run("cmd /C net start VelmSvc").status, 0);
  EXPECT_TRUE(services.is_running("VelmSvc"));
  EXPECT_EQ(run("cmd /C sc stop VelmSvc").status, 0);
  EXPECT_FALSE(services.is_running("VelmSvc"));

  // The space after "start=" belongs to the syntax of sc: the option and its value are two
  // separate arguments.
  EXPECT_EQ(run("cmd /C sc config VelmSvc start= demand").status, 0);
  EXPECT_EQ(services.find("VelmSvc")->start_type, host::state::StartType::kDemand);
  EXPECT_EQ(run("cmd /C sc config VelmSvc start= sometimes").status, 1639);

  EXPECT_EQ(run("cmd /C sc delete VelmSvc").output, "[SC] DeleteService SUCCESS\r\n");
  EXPECT_FALSE(services.find("VelmSvc"));
  auto unknown = run("cmd /C sc config VelmSvc start= demand");
  EXPECT_EQ(unknown.status, 1060);
  EXPECT_EQ(unknown.output,
            "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an "
            "installed service.\r\n\r\n");
}

TEST_F(BatchCommands, ScAndNetReportAServiceThatEndsAtOnceAsNotStarted) {
  write("C:\\svc\\placeholder", "");
  std::filesystem::copy_file("/bin/sleep", host().files().native("C:\\svc") + "/svc.exe");
  host::state::Services services(host());
  // With the argument 0 sleep ends at once, which gives a program that starts properly but doesn't
  // stay up.
  ASSERT_EQ(services.install("Breve", "\"C:\\svc\\svc.exe\" 0", host::state::StartType::kAuto), 0);
  auto sc = run("cmd /C sc start Breve");
  EXPECT_EQ(sc.status, 1067);
  EXPECT_EQ(sc.output,
            "[SC] StartService FAILED 1067:\r\n\r\nThe process terminated unexpectedly.\r\n\r\n");
  // net first announces the start and then reports the failure, so 1067 shows up in its text while
  // its status is 2.
  auto net = run("cmd /C net start Breve");
  EXPECT_EQ(net.status, 2);
  EXPECT_EQ(net.output,
            "The Breve service is starting.\r\nThe Breve service could not be started.\r\n\r\n"
            "A system error has occurred.\r\n\r\nSystem error 1067 has occurred.\r\n\r\n"
            "The process terminated unexpectedly.\r\n\r\n");
  EXPECT_FALSE(services.is_running("Breve"));
}

TEST_F(BatchCommands, XcopyCopiesAFolderTree) {
  write("C:\\Velmora\\a.txt", "a");
  write("C:\\Velmora\\sub\\b.txt", "b");
  host().files().make_folders("C:\\Velmora\\empty");
  // /E takes empty folders along, /I treats the missing target as a folder, and /Y avoids a
  // question that nobody would answer here.
  auto r =
      run("cmd /C XCOPY /E /I /Y \"C:\\Velmora\\*.*\" \"C:\\Luskix\\BACKUP\\01022025_090503\"");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read("C:\\Luskix\\BACKUP\\01022025_090503\\a.txt"), "a");
  EXPECT_EQ(read("C:\\Luskix\\BACKUP\\01022025_090503\\sub\\b.txt"), "b");
  EXPECT_TRUE(host().files().folder_exists("C:\\Luskix\\BACKUP\\01022025_090503\\empty"));
  EXPECT_EQ(run("cmd /C XCOPY /E /I /Y \"C:\\Missing\\*.*\" \"C:\\x\"").status, 4);
  // The target lies inside the source, so the copy would meet its own output; it is refused with
  // status 4.
  EXPECT_EQ(run("cmd /C XCOPY /E /I /Y \"C:\\Velmora\\*.*\" \"C:\\Velmora\\inside\"").status, 4);
}

}  // namespace
