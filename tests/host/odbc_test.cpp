/*
 * Checks the parts of the ODBC layer that need no server: reading connection strings, pointing
 * them to the local server, and keeping the driver list in odbcinst.ini. A string naming this
 * machine gains the socket and port found in the host settings, and other strings pass unchanged.
 * The registry tests work on an ini file in a temporary folder, so the machine's own driver list
 * is not touched. The last test does look at the machine, for the installed MariaDB driver.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fixtures/test_host.h"
#include "host/odbc/connection_string.h"
#include "host/odbc/driver_registry.h"

namespace host::odbc {
namespace {

TEST(ConnectionString, ParsesBracedValuesAndTrimsTheOthers) {
  // Inside braces a semicolon does not end the value and "}}" stands for one "}", so {a;b}}c}
  // reads as a;b}c. The blank after the closing brace must not spoil the pair that follows.
  const auto pairs =
      parse_connection_string("DRIVER={MySQL ODBC 5.1 Driver};UID= root ;PWD={a;b}}c} ;X=1");
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"DRIVER", "MySQL ODBC 5.1 Driver"}));
  EXPECT_EQ(pairs[1].second, "root");
  EXPECT_EQ(pairs[2].second, "a;b}c");
  EXPECT_EQ(pairs[3].second, "1");
}

TEST(ConnectionString, RoutesOnlyThisMachineToTheLocalServer) {
  const LocalServer local{"/tmp/my sock", 3307};
  struct Case {
    std::string in, out;
  };
  // The string is extended, not rebuilt: the case of its keys and their order stay, and a
  // semicolon is added just where the string lacks one at its end. Another server's name, or a
  // socket and port already given, leaves it as it is.
  for (const Case& c : {
           Case{"DRIVER={D};SERVER=localhost;UID=root",
                "DRIVER={D};SERVER=localhost;UID=root;"
                "SOCKET={/tmp/my sock};PORT={3307};"},
           Case{"Driver={D};Server=127.0.0.1;",
                "Driver={D};Server=127.0.0.1;SOCKET={/tmp/my "
                "sock};PORT={3307};"},
           Case{"DRIVER={D};SERVER=central;UID=root", "DRIVER={D};SERVER=central;UID=root"},
           Case{"SERVER=localhost;SOCKET=/s;PORT=1", "SERVER=localhost;SOCKET=/s;PORT=1"},
       }) {
    EXPECT_EQ(route_to_local_server(c.in, local), c.out) << c.in;
  }
  // With no local server configured there is nothing to add, so even localhost passes unchanged.
  EXPECT_EQ(route_to_local_server("SERVER=localhost", {}), "SERVER=localhost");
}

TEST(ConnectionString, LocalServerComesFromTheHostSettings) {
  testsupport::TestHost test({.extra_toml = "[mysql]\nsocket = \"/run/x.sock\"\nport = 3310\n"});
  const LocalServer local = local_server(test.settings());
  EXPECT_EQ(local.socket, "/run/x.sock");
  EXPECT_EQ(local.port, 3310);
}

TEST(DriverRegistry, AddsReplacesAndRemovesOneSectionKeepingTheOthers) {
  testsupport::TempDir folder("velmora-odbc");
  {
    // Another driver's section is there beforehand. The inner block closes the stream, so the text
    // is on disk before the registry reads it.
    std::ofstream ini(folder.path() + "/odbcinst.ini");
    ini << "[Other]\nDriver = /usr/lib/other.so\n\n";
  }
  const DriverRegistry registry(folder.path());
  // Added twice under one name: the second library must take the first one's place, not stand
  // beside it in a second section.
  registry.add(kMySqlDriverName, "/usr/lib/old.so");
  registry.add(kMySqlDriverName, "/usr/lib/libmaodbc.so");
  // Section names are matched without regard to case.
  EXPECT_EQ(registry.library("mysql odbc 5.1 driver"), "/usr/lib/libmaodbc.so");
  EXPECT_EQ(registry.library("Other"), "/usr/lib/other.so");

  std::ifstream ini(registry.ini_path());
  std::stringstream text;
  text << ini.rdbuf();
  // Read from the raw file, because a lookup by name would not show a leftover entry for the
  // earlier library.
  EXPECT_EQ(text.str().find("old.so"), std::string::npos);

  registry.remove(kMySqlDriverName);
  EXPECT_FALSE(registry.contains(kMySqlDriverName));
  EXPECT_TRUE(registry.contains("Other"));
}

TEST(DriverRegistry, FindsDebiansMariaDbDriver) {
  const std::string library = mariadb_driver_library();
  // Here a missing driver is a failure, so the machine running this must have the MariaDB ODBC
  // package installed.
  ASSERT_FALSE(library.empty());
  EXPECT_NE(library.find("libmaodbc.so"), std::string::npos);
}

}  // namespace
}  // namespace host::odbc
