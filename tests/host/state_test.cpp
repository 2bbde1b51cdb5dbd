// The host state: services as real supervised processes, firewall groups, shares and mapped
// drives seen through the file system, registry values, shortcuts and fonts.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/test_host.h"
#include "host/error.h"
#include "host/state/detached_process.h"
#include "host/state/firewall.h"
#include "host/state/fonts.h"
#include "host/state/mapped_drives.h"
#include "host/state/registry.h"
#include "host/state/services.h"
#include "host/state/shares.h"
#include "host/state/shortcuts.h"

namespace {

using namespace std::chrono_literals;
using host::state::StartType;

// Gives each test a host of its own whose computer name is fixed, and a real program that can be
// run as a service.
class HostState : public testing::Test {
 protected:
  HostState() : test_host_(options()) {}

  // Static because it runs in the constructor's initializer list, before test_host_ exists.
  static testsupport::TestHostOptions options() {
    testsupport::TestHostOptions o;
    // The name CENTRAL is what makes \\central a path to this machine in the share test.
    o.extra_toml = "[host.facts]\ncomputer_name = \"CENTRAL\"\n";
    return o;
  }
  host::Host& host() { return test_host_.host(); }

  // A stand-in service program: runs until it is stopped.
  std::string install_sleeper(const std::string& name) {
    host().files().make_folders("C:\\svc");
    auto program = host().files().native("C:\\svc") + "/svc.exe";
    // A copy of the system's sleep serves as the program. It is copied once and shared by further
    // services of the same host.
    if (!std::filesystem::exists(program)) std::filesystem::copy_file("/bin/sleep", program);
    // Installed without ".exe", so the start has to find svc.exe by itself. EXPECT is used because
    // ASSERT needs a function that returns void.
    EXPECT_EQ(host::state::Services(host()).install(name, "C:\\svc\\svc 300", StartType::kAuto), 0);
    return program;
  }

  testsupport::TestHost test_host_;
};

TEST_F(HostState, AServiceRunsAsAProcessOfItsOwn) {
  install_sleeper("Redarivorazi");
  host::state::Services services(host());
  ASSERT_EQ(services.start("REDARIVORAZI"), 0);
  // The state document is keyed by the lower-case name, whatever case was used to install or start
  // the service. The process is identified there by pid and start time, so Services objects made
  // separately can find it.
  auto entry = host().state().read("services")["redarivorazi"];
  host::state::ProcessId id{entry["pid"].get<int>(), entry["start_time"].get<std::uint64_t>()};
  EXPECT_TRUE(host::state::is_alive(id));
  EXPECT_EQ(getpgid(id.pid), id.pid);  // its own process group: a stop reaches its children
  EXPECT_NE(getppid(), id.pid);

  // A process that carries the pid but started at another time is not the service.
  EXPECT_FALSE(host::state::is_alive({id.pid, id.start_time + 1}));

  // Refused although the case and the command differ: the name alone decides.
  EXPECT_EQ(services.install("redarivorazi", "x", StartType::kAuto), host::state::kServiceExists);
  EXPECT_EQ(services.stop("Redarivorazi"), 0);
  // stop() returns once the process is gone, so no waiting loop is needed here.
  EXPECT_FALSE(host::state::is_alive(id));
  EXPECT_FALSE(services.is_running("Redarivorazi"));
  // Stopping a service that is not running is reported with a status of its own, not as success.
  EXPECT_EQ(services.stop("Redarivorazi"), host::state::kServiceNotActive);
}

TEST_F(HostState, AServiceThatEndsByItselfIsStopped) {
  install_sleeper("corto");
  host::state::Services services(host());
  ASSERT_EQ(services.start("corto"), 0);
  auto pid = host().state().read("services")["corto"]["pid"].get<int>();
  // Ends the process behind the back of Services, as a crash would.
  kill(pid, SIGKILL);
  // The signal takes a moment to act, so is_running() is asked for up to 100 times 10 ms, about 1
  // second.
  for (int i = 0; i < 100 && services.is_running("corto"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(services.is_running("corto"));
  EXPECT_EQ(services.start("corto"), 0);  // and can be started again
  EXPECT_EQ(services.stop("corto"), 0);
}

TEST_F(HostState, AServiceWhoseProcessEndsAtOnceHasNotStarted) {
  // Wanted here for its copied program; the service that sleeps 300 seconds is replaced below.
  install_sleeper("corto");
  host::state::Services services(host());
  // The same program, told to end at once.
  ASSERT_EQ(services.remove("corto"), 0);
  // Works at once because the service removed above was not running; a running one would have kept
  // its name until it stopped.
  ASSERT_EQ(services.install("corto", "C:\\svc\\svc 0", StartType::kAuto), 0);
  // A process that was created but ended immediately must not count as a started service.
  EXPECT_EQ(services.start("corto"), host::state::kProcessTerminated);
  EXPECT_FALSE(services.is_running("corto"));
  // A pid left in the document would point to a dead process, so the failed start must not keep
  // it.
  EXPECT_FALSE(host().state().read("services")["corto"].contains("pid"));
  EXPECT_EQ(services.stop("corto"), host::state::kServiceNotActive);
}

TEST_F(HostState, DeletingARunningServiceWaitsForItsStop) {
  install_sleeper("viejo");
  host::state::Services services(host());
  ASSERT_EQ(services.start("viejo"), 0);
  // Answers 0 but only marks the running service: its entry stays, with delete_pending set, until
  // the service stops.
  EXPECT_EQ(services.remove("viejo"), 0);
  ASSERT_TRUE(services.find("viejo"));
  EXPECT_TRUE(services.find("viejo")->delete_pending);
  EXPECT_EQ(services.remove("viejo"), host::state::kServiceMarkedForDelete);
  EXPECT_EQ(services.stop("viejo"), 0);
  // stop() completes the pending deletion, and the install below shows that the name is free
  // again.
  EXPECT_FALSE(services.find("viejo"));
  EXPECT_EQ(services.install("viejo", "C:\\svc\\svc 1", StartType::kDemand), 0);
}

TEST_F(HostState, AServiceWhoseProgramIsMissingDoesNotStart) {
  host::state::Services services(host());
  // Installing does not check that the program exists; that comes out at the start, as 2, file not
  // found.
  ASSERT_EQ(services.install("roto", "\"C:\\nada\\mysqld.exe\" roto", StartType::kAuto), 0);
  EXPECT_EQ(services.start("roto"), 2);
  EXPECT_EQ(services.set_start_type("roto", StartType::kDisabled), 0);
  // The program is still missing, but 1058, the Windows status for a disabled service, comes
  // first: the start type is checked before the program.
  EXPECT_EQ(services.start("roto"), 1058);
  EXPECT_EQ(services.start("nadie"), host::state::kServiceDoesNotExist);

  // A file that is no program: the start is reported as failed, nothing runs.
  host().files().make_folders("C:\\svc");
  host().files().write_file("C:\\svc\\texto.exe", "just text");
  // Made executable so that the start fails because of the file's content and not for lack of
  // permission.
  std::filesystem::permissions(host().files().native("C:\\svc\\texto.exe"),
                               std::filesystem::perms::owner_all);
  ASSERT_EQ(services.install("texto", "C:\\svc\\texto.exe", StartType::kAuto), 0);
  EXPECT_EQ(services.start("texto"), host::state::kServiceCannotStart);
  EXPECT_FALSE(services.is_running("texto"));
}

TEST_F(HostState, SharesOfThisMachineResolveAndOthersDoNot) {
  auto& files = host().files();
  files.make_folders("C:\\Velmora\\data");
  files.write_file("C:\\Velmora\\data\\HEADVENTAS.DBF", "x");
  ASSERT_EQ(host::state::Shares(host().state()).add({"velm_data", "C:\\Velmora\\data", {}}), 0);
  // Server, share and file are each written in another case than they were created in, and must
  // still be found.
  EXPECT_TRUE(files.file_exists("\\\\central\\VELM_DATA\\headventas.dbf"));
  EXPECT_TRUE(files.file_exists("\\\\localhost\\velm_data\\HEADVENTAS.DBF"));
  EXPECT_FALSE(files.file_exists("\\\\OTRO\\velm_data\\HEADVENTAS.DBF"));
  // Asking whether an unreachable file exists answers false, but reading it throws.
  EXPECT_THROW(files.read_file("\\\\OTRO\\velm_data\\HEADVENTAS.DBF"), host::Error);

  host::state::MappedDrives drives(host().state());
  // Both mappings are accepted without asking whether their server can be reached; the difference
  // shows when the drives are used.
  drives.add({'Z', "\\\\CENTRAL\\velm_data", "operador", true});
  drives.add({'Y', "\\\\OTRO\\velm_data", "operador", true});
  EXPECT_TRUE(files.file_exists("Z:\\HEADVENTAS.DBF"));
  EXPECT_FALSE(files.folder_exists("Y:\\"));
  EXPECT_TRUE(host::state::drive_letter_in_use(host(), 'Y'));  // mapped, though unreachable
  EXPECT_FALSE(host::state::drive_letter_in_use(host(), 'X'));
  // C: counts as taken with no mapping at all, because it is a drive of the host itself.
  EXPECT_TRUE(host::state::drive_letter_in_use(host(), 'C'));

  // Removing the share takes the drive's folder away.
  host::state::Shares(host().state()).remove("velm_data");
  EXPECT_FALSE(files.folder_exists("Z:\\"));
}

TEST_F(HostState, TheFirewallStartsWithTheSharingGroupOff) {
  host::state::Firewall firewall(host().state());
  // Asked in lower case and before anything has been stored, so this is the starting state and the
  // name is matched without regard to case.
  EXPECT_EQ(firewall.group_enabled("file and printer sharing"), false);
  EXPECT_FALSE(firewall.group_enabled("Remote Desktop"));
  EXPECT_TRUE(firewall.set_group_enabled("File and Printer Sharing", true));
  EXPECT_EQ(firewall.group_enabled("File and Printer Sharing"), true);
  // Two rules may share a name and differ in direction alone. Removal by name and direction takes
  // out one of them and returns how many went.
  firewall.add({"A", "in", "allow", "tcp", "80", "", true});
  firewall.add({"A", "out", "allow", "tcp", "80", "", true});
  EXPECT_EQ(firewall.remove("a", std::string("out")), 1);
  EXPECT_EQ(firewall.rules().size(), 1u);
}

TEST_F(HostState, TheStateIsReadableJsonUnderTheStateFolder) {
  host::state::Firewall(host().state())
      .add({"VelmoraServer", "in", "allow", "tcp", "3306", "", true});
  // Read straight from the disk, past the state classes, so the rule must have been written by the
  // time add() returns.
  std::ifstream in(host().state().folder() + "/firewall.json");
  ASSERT_TRUE(in) << "the document lies beside the other state documents";
  auto doc = nlohmann::json::parse(in);
  EXPECT_EQ(doc["rules"][0]["name"], "VelmoraServer");
}

TEST_F(HostState, RegistryValuesOfTheMachineNeedAnAdministrator) {
  host::state::Registry registry(host().state());
  const std::string key =
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
  registry.set(key, {"DisplayName", "REG_SZ", "Velmora"}, true);
  // HKLM is short for HKEY_LOCAL_MACHINE, the final backslash is ignored and value names compare
  // without case. So this replaces the value set above, and the key ends with one value, not two.
  registry.set("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora\\",
               {"displayname", "REG_SZ", "Velmora 2"}, true);
  ASSERT_TRUE(registry.get(key, "DISPLAYNAME"));
  EXPECT_EQ(registry.get(key, "DisplayName")->data, "Velmora 2");
  EXPECT_EQ(registry.values(key).size(), 1u);
  try {
    // The last argument says whether the caller has administrator rights; without them a write
    // under the machine's root is refused.
    registry.set(key, {"Publisher", "REG_SZ", "Velmora"}, false);
    FAIL() << "written without rights";
  } catch (const host::Error& e) {
    // 5 is the Windows code for access denied, which callers may test for.
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_TRUE(registry.remove_key(key));
  EXPECT_FALSE(registry.get(key, "DisplayName"));
}

TEST_F(HostState, ASavedShortcutReplacesTheEarlierOne) {
  auto& files = host().files();
  files.make_folders("C:\\Users\\operador\\Desktop");
  const std::string lnk = "C:\\Users\\operador\\Desktop\\velmora.lnk";
  host::state::save_shortcut(files, lnk, {"C:\\Velmora\\old.exe", "", "", "", ""});
  host::state::save_shortcut(files, lnk,
                             {"C:\\Velmora\\velmora.exe", "Velmora App", "C:\\Velmora\\",
                              "C:\\Velmora\\velmora.exe,0", ""});
  // Saving twice to one path must leave a single file, with no temporary one beside it.
  EXPECT_EQ(files.list("C:\\Users\\operador\\Desktop").size(), 1u);
  auto shortcut = host::state::read_shortcut(files, lnk);
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->target, "C:\\Velmora\\velmora.exe");
  EXPECT_EQ(shortcut->icon, "C:\\Velmora\\velmora.exe,0");
  // A shortcut that does not exist is answered with an empty result, not with an exception.
  EXPECT_FALSE(host::state::read_shortcut(files, "C:\\Users\\operador\\Desktop\\none.lnk"));
}

TEST_F(HostState, FontsAreAddedForTheSessionOnlyFromFontFiles) {
  auto& files = host().files();
  files.make_folders("C:\\Velmora\\tmp");
  // The length is given because the text begins with a null byte: without it the string would be
  // empty.
  files.write_file("C:\\Velmora\\tmp\\a.ttf", std::string("\0\1\0\0rest", 8));
  files.write_file("C:\\Velmora\\tmp\\b.ttf", "not a font");
  EXPECT_EQ(host::state::add_font_resource(host(), "C:\\Velmora\\tmp\\a.ttf"), 1);
  // The same file in another case succeeds again but is not listed a second time, so the session
  // holds one font at the end.
  EXPECT_EQ(host::state::add_font_resource(host(), "C:\\Velmora\\tmp\\A.TTF"), 1);
  // The extension is right but the content is not, so no font is added; a missing file gives the
  // same 0.
  EXPECT_EQ(host::state::add_font_resource(host(), "C:\\Velmora\\tmp\\b.ttf"), 0);
  EXPECT_EQ(host::state::add_font_resource(host(), "C:\\Velmora\\tmp\\c.ttf"), 0);
  EXPECT_EQ(host::state::session_fonts(host()).size(), 1u);
  EXPECT_FALSE(files.file_exists("C:\\Windows\\Fonts\\a.ttf"));  // never copied
}

}  // namespace
