/*
 * Opens ODBC connections to a real MariaDB server and checks what comes back through them. The
 * server is started once as a global GoogleTest environment; local() tells a Connection where it
 * listens and connection() builds the client's string, which names just a host. Each test opens
 * its own Connection, so a login or a statement refused in one does not touch another. Results are
 * read as optional text values beside typed column descriptions.
 */
#include <gtest/gtest.h>

#include "fixtures/mariadb_server.h"
#include "host/odbc/connection.h"
#include "host/odbc/driver_registry.h"

namespace host::odbc {
namespace {

auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

// Must be called after the environment has been set up, since it asks the running server for its
// socket and port.
LocalServer local() {
  return {mariadb->server().socket(), mariadb->server().port()};
}

// The blanks around the user and the password are deliberate: the login works only if unbraced
// values are trimmed.
std::string connection(std::string_view server, std::string_view password) {
  return "DRIVER={" + std::string(kMySqlDriverName) + "};SERVER=" + std::string(server) +
         ";UID= root ;PWD=" + std::string(password) + " ;OPTION=3;NO_PROMPT=1";
}

TEST(OdbcConnection, LocalhostReachesTheHostsServerBySocketAndByPort) {
  for (std::string_view server : {"localhost", "127.0.0.1"}) {
    Connection db(connection(server, mariadb->server().root_password()), local());
    EXPECT_EQ(db.execute("SELECT 40 + 2").rows.at(0).at(0), "42") << server;
    EXPECT_TRUE(db.disconnect());
    EXPECT_FALSE(db.connected());
  }
}

TEST(OdbcConnection, ResultsCarryColumnsAndValues) {
  Connection db(connection("localhost", mariadb->server().root_password()), local());
  const Result result = db.execute(
      "SELECT 'ñandú' AS nombre, CAST(12.5 AS DECIMAL(8,2)) AS precio, NULL AS nada, "
      "REPEAT('x', 10000) AS largo");
  ASSERT_EQ(result.columns.size(), 4u);
  EXPECT_EQ(result.columns[0].name, "nombre");
  EXPECT_EQ(result.columns[1].type, SqlType::kDecimal);
  // DECIMAL(8,2) must report 8 digits in all with 2 of them after the point; 12.5 then reads back
  // as "12.50".
  EXPECT_EQ(result.columns[1].width, 8u);
  EXPECT_EQ(result.columns[1].decimals, 2);
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][0], "ñandú");
  EXPECT_EQ(result.rows[0][1], "12.50");
  // NULL comes back as an empty optional, which keeps it apart from an empty string.
  EXPECT_FALSE(result.rows[0][2].has_value());
  // A long value must arrive whole, however many reads the fetch takes.
  EXPECT_EQ(result.rows[0][3]->size(), 10000u);
  EXPECT_EQ(result.count(), 1);

  // SET yields no columns, so the result must say that it has no set of rows instead of showing an
  // empty one.
  const Result changed = db.execute("SET @x = 1");
  EXPECT_FALSE(changed.has_result_set());
}

TEST(OdbcConnection, RefusalsCarryTheDriversMessage) {
  try {
    Connection db(connection("localhost", "wrong"), local());
    // Without this line a login that wrongly succeeds would leave the try block unnoticed.
    FAIL() << "connected with a wrong password";
  } catch (const Error& error) {
    // 28000 is the standard SQLSTATE for a refused login, and the server's own text must be kept
    // beside it.
    EXPECT_EQ(error.sqlstate(), "28000");
    EXPECT_NE(std::string(error.what()).find("Access denied"), std::string::npos);
  }
  Connection db(connection("localhost", mariadb->server().root_password()), local());
  EXPECT_THROW(db.execute("SELEKT 1"), Error);
  // The connection stays usable after a refused statement.
  EXPECT_EQ(db.execute("SELECT 1").count(), 1);
}

}  // namespace
}  // namespace host::odbc
