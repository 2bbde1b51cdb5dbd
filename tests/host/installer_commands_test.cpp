// The installers, the driver utility and "mysqld --install" in batch files run by the batch host.
#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "host/batch/shell.h"
#include "host/odbc/driver_registry.h"
#include "host/state/packages.h"
#include "host/state/services.h"

namespace host::batch {
namespace {

// Runs batch lines against a TestHost that GoogleTest builds anew for each test, so packages,
// classes and services left by one test are not seen by the next.
class InstallerCommandsTest : public ::testing::Test {
 protected:
  const FileSystem& files() { return test_.host().files(); }
  // Overwrites the same batch file on each call and runs it in a new Shell, so the folder a
  // command needs is set by a cd inside the text itself.
  int run_batch(const std::string& text) {
    files().write_file("C:\\Velmora\\prueba.bat", text);
    return Shell(test_.host()).run("cmd.exe /C \"C:\\Velmora\\prueba.bat\"").exit_code;
  }
  void put(const std::string& path, const state::Package& package) {
    files().write_file(path, state::package_text(package));
  }
  // Compares names exactly, case included, unlike the service lookup further down.
  bool installed(const std::string& name) {
    for (const auto& n : state::installed_packages(test_.host()))
      if (n == name) return true;
    return false;
  }

  testsupport::TestHost test_;
};

TEST_F(InstallerCommandsTest, AnInstallerInstallsOnlyWhenTheFileIsThatInstaller) {
  files().make_folders("C:\\Velmora");
  // Missing, another installer, not a package at all.
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\ncryptor.exe /s\r\n"), 2);
  // The file is called cryptor.exe but the package in it is named vcredist_x86. That mismatch
  // gives 1639, while a file that is absent gives 2.
  put("C:\\Velmora\\cryptor.exe", {"installer", "vcredist_x86", {"xitechcryptor.cryptor"}});
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\ncryptor.exe /s\r\n"), 1639);
  files().write_file("C:\\Velmora\\soapsdk.msi", "MZ");
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\nsoapsdk.msi /passive /quiet\r\n"), 1639);
  // The refused package listed this class, so finding it registered would mean that a refused
  // installer had still been applied.
  EXPECT_FALSE(test_.host().com().is_registered("xitechcryptor.cryptor"));
  EXPECT_TRUE(state::installed_packages(test_.host()).empty());

  // Same path and same command as the refused run; the package name now agrees with the file name,
  // and the status turns from 1639 to 0.
  put("C:\\Velmora\\cryptor.exe", {"installer", "cryptor", {"xitechcryptor.cryptor"}});
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\ncryptor.exe /s\r\n"), 0);
  EXPECT_TRUE(test_.host().com().is_registered("xitechcryptor.cryptor"));
  EXPECT_TRUE(installed("cryptor"));
}

TEST_F(InstallerCommandsTest, StartingAMissingInstallerFailsAtOnce) {
  files().make_folders("C:\\Velmora");
  // The silent-install batches start their installer and return: a missing file must show
  // in their status, not only in the detached run.
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\nstart vcredist_x86.exe /q\r\n"), 9059);
  // An installer with no classes is enough here. The 0 is the status of starting it, so nothing is
  // asserted about the package being installed by then.
  put("C:\\Velmora\\vcredist_x86.exe", {"installer", "vcredist_x86", {}});
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\nstart vcredist_x86.exe /q\r\n"), 0);
}

TEST_F(InstallerCommandsTest, ControlRegistersItsClassesAndOtherFilesCannotBeBound) {
  files().make_folders("C:\\Velmora");
  // A control carries no package name, just the classes that registering it must bind to its path.
  put("C:\\Velmora\\mscomctl.ocx", {"control", "", {"MSComctlLib.SBarCtrl.2"}});
  files().write_file("C:\\Velmora\\gdiplus.dll", "MZ");
  EXPECT_EQ(state::self_register(test_.host(), "C:\\Velmora\\mscomctl.ocx"), 0);
  EXPECT_TRUE(test_.host().com().is_registered("MSComctlLib.SBarCtrl.2"));
  EXPECT_EQ(test_.host().com().classes_of("C:\\Velmora\\mscomctl.ocx").size(), 1u);
  // The file exists but holds no control, and the next one does not exist. Both must give a
  // nonzero status; which one is left open.
  EXPECT_NE(state::self_register(test_.host(), "C:\\Velmora\\gdiplus.dll"), 0);
  EXPECT_NE(state::self_register(test_.host(), "C:\\Velmora\\falta.ocx"), 0);
}

TEST_F(InstallerCommandsTest, DriverUtilityAddsQueriesAndRemovesTheDriver) {
  // Adding the driver needs the real MariaDB library on the machine, so without it the test is
  // skipped, not failed.
  if (odbc::mariadb_driver_library().empty()) GTEST_SKIP() << "odbc-mariadb missing";
  // Built before the batches run and asked again after them, so its lookups must see changes made
  // through the utility in the meantime.
  const auto registry = odbc::DriverRegistry::of(test_.host().state());
  // The quotes belong to the batch text: they keep the name, which has blanks in it, together as
  // one argument.
  const std::string name = "\"MySQL ODBC 5.1 Driver\"";
  // Asking for a driver that has not been added yet answers 1; the same query answers 0 once it is
  // there.
  EXPECT_EQ(run_batch("myodbc-installer -d -s -n " + name + "\r\n"), 1);
  EXPECT_EQ(run_batch("myodbc-installer -d -a -n " + name + " -t \"DRIVER=myodbc5.dll\"\r\n"), 0);
  // The library given with -t, myodbc5.dll, is not what gets recorded: the entry points to the
  // MariaDB library of this machine.
  EXPECT_EQ(registry.library(odbc::kMySqlDriverName), odbc::mariadb_driver_library());
  EXPECT_EQ(run_batch("myodbc-installer -d -s -n " + name + "\r\n"), 0);
  EXPECT_EQ(run_batch("myodbc-installer -d -r -n " + name + "\r\n"), 0);
  EXPECT_FALSE(registry.contains(odbc::kMySqlDriverName));
  EXPECT_EQ(run_batch("myodbc-installer -x\r\n"), 1);
}

TEST_F(InstallerCommandsTest, MysqldInstallRegistersTheServiceOnce) {
  // An empty file will do, since installing needs the program to be found in the current folder,
  // not to run.
  test_.put_file("Velmora/mysql-server/bin/mysqld.exe", "");
  const std::string cd = "cd \"C:\\Velmora\\mysql-server\\bin\\\"\r\n";
  EXPECT_EQ(run_batch(cd + "mysqld --install Redarivorazi\r\n"), 0);
  // Looked up in lower case although it was installed with a capital, so service names must
  // compare without regard to case.
  const auto service = state::Services(test_.host()).find("redarivorazi");
  ASSERT_TRUE(service);
  // The bare word mysqld becomes the full quoted path of the program in the current folder,
  // followed by the service name as it was typed.
  EXPECT_EQ(service->command_line, "\"C:\\Velmora\\mysql-server\\bin\\mysqld.exe\" Redarivorazi");
  EXPECT_FALSE(service->running);
  // A second install under the same name is refused with 1; after the removal the name is gone
  // again.
  EXPECT_EQ(run_batch(cd + "mysqld --install Redarivorazi\r\n"), 1);
  EXPECT_EQ(run_batch(cd + "mysqld --remove Redarivorazi\r\n"), 0);
  EXPECT_FALSE(state::Services(test_.host()).find("redarivorazi"));
  // No server program where the batch stands: cmd's answer.
  EXPECT_EQ(run_batch("cd \"C:\\Velmora\\\"\r\nmysqld --install x\r\n"), 9009);
}

}  // namespace
}  // namespace host::batch
