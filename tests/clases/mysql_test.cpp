// The MySQL access class against a private MariaDB server, the batch host running the dumps.
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "clases/app.h"
#include "clases/cryp.h"
#include "clases/mysql.h"
#include "fixtures/mariadb_server.h"
#include "fixtures/test_host.h"
#include "host/cryptor/cryptor.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace velmora {
namespace {

// GoogleTest owns the environment once it is added and deletes it itself, so this pointer must not
// be deleted. Adding it during static initialisation puts it in place before the tests run.
auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

testsupport::MariaDbServer& server() {
  return mariadb->server();
}

// Each test gets a new host, run and set of dialogs, while the server is shared by them all. What
// a test changes outside the database luskix, such as accounts or global settings, stays on the
// server unless the test undoes it.
class MySqlTest : public ::testing::Test {
 protected:
  MySqlTest() : test_({.extra_toml = server().settings_toml()}), run_(test_.host(), dialogs_) {
    // The server's root password is set to the one in the settings, so a fresh mysql object can
    // log in with its defaults. This also undoes a password that an earlier test left behind.
    server().use_root_password(test_.settings().database_root_password.reveal());
    run_.oapp = std::make_unique<app>(run_);
    run_.oapp->carpeta_exe = "C:\\Velmora\\";
    run_.oapp->carpeta_temporal = "C:\\Velmora\\tmp\\";
    // Stand-ins for the server package's programs: the batch host runs the real ones.
    test_.put_file("Velmora/mysql-server/bin/mysql.exe", "");
    test_.put_file("Velmora/mysql-server/bin/mysqldump.exe", "");
    files().make_folders("C:\\luskix");
    // Dropping the database first removes the tables, views, triggers and procedures of the test
    // before. The two rows cover accents, decimals, a NULL date and a negative number.
    server().query(
        "DROP DATABASE IF EXISTS luskix; CREATE DATABASE luskix;"
        "CREATE TABLE luskix.articulos (codigo VARCHAR(10), nombre VARCHAR(40),"
        " precio DECIMAL(12,2), alta DATE, stock INT);"
        "INSERT INTO luskix.articulos VALUES ('A1', 'Yerba ñandú', 1234.50, '2026-12-31', 7),"
        " ('B2', 'Café', 0.10, NULL, -3);");
  }

  const host::FileSystem& files() { return test_.host().files(); }
  std::string rows(std::string_view table = "luskix.articulos") {
    return server().query("SELECT codigo FROM " + std::string(table) + " ORDER BY codigo");
  }
  // A log that was never created reads as empty, so comparing with "" means that nothing was
  // written.
  std::string log() {
    return files().file_exists(mysql::query_log) ? files().read_file(mysql::query_log) : "";
  }
  // Sessions of the server other than the one asking; a closed one may take a moment to go.
  std::string other_sessions() {
    std::string count;
    // Asks up to 50 times, 20 ms apart, so about one second at most. The last count is returned
    // even when it is not zero, and the caller's check then shows it. The server's own background
    // threads run as Daemon and are not counted.
    for (int i = 0; i < 50; ++i) {
      count = server().query(
          "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
          "AND COMMAND <> 'Daemon'");
      if (count == "0\n") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return count;
  }

  testsupport::TestHost test_;
  ui::ScriptedDialogs dialogs_;
  RunContext run_;
};

TEST_F(MySqlTest, QueryFillsANamedCursorInTheGivenSetOfTables) {
  mysql db(run_);
  // A second set of tables, to show that the cursor goes where it was asked for and not into set
  // 1.
  const int otro = run_.sessions.create();
  // The old text must be gone after a good query, so a caller can tell success by an empty
  // message.
  std::string mensaje = "old";
  // A fresh object connects by itself with the defaults.
  EXPECT_EQ(
      db.consultar("SELECT codigo, nombre, precio, alta, stock FROM articulos ORDER BY codigo",
                   "arts", otro, mensaje),
      2);
  EXPECT_EQ(mensaje, "");
  // A handle above zero means an open connection; zero or less means none, as after desconectar
  // below.
  EXPECT_GT(db.mysql_handle, 0);
  // The set given to consultar stays the current one afterwards.
  EXPECT_EQ(run_.sessions.current_number(), otro);
  EXPECT_FALSE(run_.sessions.find(1)->used("arts"));

  xbase::Table& cursor = run_.sessions.current().table("arts");
  EXPECT_TRUE(cursor.is_cursor());
  ASSERT_EQ(cursor.structure().size(), 5u);
  EXPECT_EQ(cursor.structure()[0].type, xbase::FieldType::character);
  EXPECT_EQ(cursor.structure()[2].type, xbase::FieldType::numeric);
  EXPECT_EQ(cursor.structure()[2].decimals, 2);
  cursor.go_top();
  // Searching at position 0 only is a test for the beginning. The blank after the name shows that
  // the value ends there and is padded to the field's width.
  EXPECT_EQ(cursor.get("nombre").text().rfind("Yerba ñandú ", 0), 0u)
      << cursor.get("nombre").text();
  // The price is compared as a decimal, so no binary rounding can blur 1234.50.
  EXPECT_EQ(cursor.get("precio").as_decimal(), *xbase::Decimal::parse("1234.50"));
  EXPECT_EQ(cursor.get("alta").date(), (xbase::Date{2026, 12, 31}));
  EXPECT_EQ(cursor.get("stock").integer(), 7);
  cursor.skip();
  EXPECT_TRUE(cursor.get("alta").is_null());

  // A statement without a result set reports the rows it changed.
  EXPECT_EQ(db.consultar("UPDATE articulos SET stock = 0", "", 1, mensaje), 2);
  // A statement the server rejects gives -1, which tells it from 0, and the message carries the
  // server's reason with the unknown column's name.
  EXPECT_EQ(db.consultar("SELECT nada FROM articulos", "x", 1, mensaje), -1);
  EXPECT_NE(mensaje.find("nada"), std::string::npos) << mensaje;
  EXPECT_TRUE(db.desconectar());
  EXPECT_LE(db.mysql_handle, 0);
  // With no connection left to close, desconectar answers false.
  EXPECT_FALSE(db.desconectar());
}

TEST_F(MySqlTest, WrongPasswordFailsStickilyAndLeavesNoSession) {
  mysql db(run_);
  db.clave = host::Secret("wrong-password");
  EXPECT_FALSE(db.conectar());
  EXPECT_TRUE(db.error_hubo);
  // The driver's reason is kept; the password is not part of it.
  EXPECT_NE(db.error_mensaje.find("Access denied"), std::string::npos) << db.error_mensaje;
  EXPECT_EQ(db.error_mensaje.find("wrong-password"), std::string::npos);
  EXPECT_LE(db.mysql_handle, 0);
  // A refused login must not leave a session open on the server.
  EXPECT_EQ(other_sessions(), "0\n");

  // The flag holds until it is cleared, whatever the properties say meanwhile.
  db.clave = test_.settings().database_root_password;
  // The password is right by now, yet conectar refuses while error_hubo is set. Only after
  // reiniciar_error does it try the server again.
  EXPECT_FALSE(db.conectar());
  db.reiniciar_error();
  EXPECT_TRUE(db.conectar());
  EXPECT_TRUE(db.desconectar());
  EXPECT_EQ(other_sessions(), "0\n");
}

TEST_F(MySqlTest, BlankAccountWithoutSettingsRefusesWithThePasswordMessage) {
  run_.oconfig.emplace();
  for (const char* name :
       {"mysql_basedatos", "mysql_usuario", "mysql_clave", "mysql_driver", "mysql_servidor"}) {
    run_.oconfig->agregar_propiedad(name, xbase::Value(""));
  }
  mysql db(run_);
  db.basedatos = db.usuario = "";
  db.clave = host::Secret();
  EXPECT_FALSE(db.conectar());
  EXPECT_EQ(db.error_mensaje, "No esta configurada la contraseña para conectar a la base de datos");
}

TEST_F(MySqlTest, EmptyStatementIsRefusedWithoutTouchingServerOrLog) {
  mysql db(run_);
  std::string mensaje;
  // An empty statement answers 0, where a failed one answers -1, so the caller has to look at
  // error_hubo to tell it from a query without rows.
  EXPECT_EQ(db.consultar("", "c", 1, mensaje), 0);
  EXPECT_TRUE(db.error_hubo);
  EXPECT_EQ(db.error_mensaje, "No especifico la consulta");
  EXPECT_LE(db.mysql_handle, 0);
  EXPECT_EQ(log(), "");
}

TEST_F(MySqlTest, QueryLogHoldsStatementsButNoneWithAPassword) {
  mysql db(run_);
  std::string mensaje;
  EXPECT_EQ(db.consultar("SELECT 1", "uno", 1, mensaje), 1);
  db.consultar("CREATE USER IF NOT EXISTS 'cajero'@'localhost' IDENTIFIED BY 'Secreto99'", "", 1,
               mensaje);
  EXPECT_EQ(mensaje, "");
  db.consultar("SET PASSWORD FOR 'cajero'@'localhost' = PASSWORD('Secreto77')", "", 1, mensaje);
  EXPECT_EQ(mensaje, "");
  // This creates the account root at every host. Accounts outlive the database, so the next line
  // drops it together with cajero.
  ASSERT_TRUE(db.otorgar_todos_los_permisos("root", test_.settings().database_root_password));
  server().query("DROP USER 'cajero'@'localhost'; DROP USER 'root'@'%'");

  // An entry is the date and time, a separator, the statement and an empty line. Comparing the
  // whole log proves that the account statements left no entry at all, not even one with the
  // password masked.
  EXPECT_EQ(log(), "01/01/2027 10:30:00 --- SELECT 1\r\n\r\n");
  EXPECT_EQ(log().find(test_.settings().database_root_password.reveal()), std::string::npos);
}

TEST_F(MySqlTest, GrantsCreateRootAtEveryHostOnceAndThenOnlyLookAtThem) {
  // The account may exist from earlier work on the shared server; without it, the first call has
  // to create it.
  server().query("DROP USER IF EXISTS 'root'@'%'");
  mysql db(run_);
  ASSERT_TRUE(db.otorgar_todos_los_permisos("root", test_.settings().database_root_password));
  EXPECT_NE(server().query("SHOW GRANTS FOR 'root'@'%'").find("ALL PRIVILEGES ON *.*"),
            std::string::npos);

  // The server's own log is emptied and switched on just before the second call, so it holds what
  // that call sends.
  server().query(
      "SET GLOBAL log_output = 'TABLE'; TRUNCATE mysql.general_log; SET GLOBAL general_log = 1");
  EXPECT_TRUE(db.otorgar_todos_los_permisos("root", test_.settings().database_root_password));
  // Logging stops before the log is read, and the filter leaves out the statements that switch it.
  // What remains are those about grants, users or a flush of privileges.
  const std::string sent = server().query(
      "SET GLOBAL general_log = 0; SELECT argument FROM mysql.general_log WHERE command_type IN "
      "('Query', 'Execute') AND argument NOT LIKE '%general_log%' AND (argument LIKE '%GRANT%' "
      "OR argument LIKE '%USER%' OR argument LIKE '%FLUSH%')");
  // With the privileges in place, the call looks at them and changes nothing.
  EXPECT_EQ(sent, "SHOW GRANTS FOR 'root'@'%'\n");

  // Without all privileges the grant gives them, with the password exactly as given: one that
  // would end its SQL literal or its connection-string value early.
  server().query("REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'root'@'%'");
  // The C++ literal stands for Ab'c\d;9}. The quote and the backslash matter inside an SQL
  // literal, the semicolon and the brace inside a connection string.
  const host::Secret clave("Ab'c\\d;9}");
  server().use_root_password(clave.reveal());
  EXPECT_TRUE(db.otorgar_todos_los_permisos("root", clave));
  // The query writes the same password by hand, with its quote and backslash doubled, and compares
  // hashes. A result of 1 means that the account was given exactly these characters.
  EXPECT_EQ(server().query("SELECT authentication_string = PASSWORD('Ab''c\\\\d;9}') FROM "
                           "mysql.user WHERE user = 'root' AND host = '%'"),
            "1\n");
  EXPECT_FALSE(db.otorgar_todos_los_permisos("root", host::Secret("wrong")));
  server().query("DROP USER 'root'@'%'");
}

TEST_F(MySqlTest, DumpAndRestoreKeepTheRows) {
  files().make_folders("C:\\Luskix\\BACKUP");
  mysql db(run_);
  // The folder comes without a closing backslash, and backup adds it before its fixed file name
  // backup.sql.
  const std::string dump = db.backup("C:\\Luskix\\BACKUP");
  ASSERT_EQ(dump, "C:\\Luskix\\BACKUP\\backup.sql");
  EXPECT_GT(files().file_size(dump), 0u);
  // Neither the batch file nor the option file with the password is left behind.
  EXPECT_TRUE(files().list("C:\\Velmora\\tmp").empty());

  // One row is removed and one table added, so the restore has to bring back the first and lose
  // the second. Finding only articulos afterwards shows that the database is replaced and not
  // merged.
  server().query(
      "DELETE FROM luskix.articulos WHERE codigo = 'A1'; CREATE TABLE luskix.extra (x INT)");
  EXPECT_TRUE(db.restaurar_backup(dump));
  EXPECT_EQ(rows(), "A1\nB2\n");
  EXPECT_EQ(server().query("SHOW TABLES", "luskix"), "articulos\n");
  EXPECT_TRUE(files().list("C:\\Velmora\\tmp").empty());
  EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(MySqlTest, FolderNamesWithCmdCharactersStayNames) {
  // In a batch file an ampersand separates commands and a percent sign starts a variable, so each
  // has to reach the programs as a plain character.
  files().make_folders("C:\\Copias R&D (100%)");
  mysql db(run_);
  const std::string dump = db.backup("C:\\Copias R&D (100%)");
  ASSERT_EQ(dump, "C:\\Copias R&D (100%)\\backup.sql");
  server().query("DELETE FROM luskix.articulos");
  EXPECT_TRUE(db.restaurar_backup(dump));
  EXPECT_EQ(rows(), "A1\nB2\n");
  // Nothing was made from a piece of the name.
  std::vector<std::string> names;
  for (const host::DirEntry& entry : files().list("C:\\")) names.push_back(entry.name);
  // The comparison relies on the order of the listing, which ignores case: luskix comes before
  // Velmora.
  EXPECT_EQ(names, (std::vector<std::string>{"Copias R&D (100%)", "luskix", "Velmora"}));
}

TEST_F(MySqlTest, FailedDumpIsReportedAndItsRestoreRefusedLeavingTheDatabase) {
  files().make_folders("C:\\Luskix\\BACKUP");
  mysql db(run_);
  db.clave = host::Secret("wrong-password");
  EXPECT_EQ(db.backup("C:\\Luskix\\BACKUP\\"), "");
  EXPECT_TRUE(db.error_hubo);
  // A dump that failed leaves no file, so a later restore cannot mistake it for a backup.
  EXPECT_FALSE(files().exists("C:\\Luskix\\BACKUP\\backup.sql"));

  db.clave = test_.settings().database_root_password;
  EXPECT_FALSE(db.restaurar_backup("C:\\Luskix\\BACKUP\\backup.sql"));
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].text, "El archivo de respaldo no existe o no fue especificado.");
  EXPECT_EQ(dialogs_.calls()[0].code, 48);
  EXPECT_EQ(rows(), "A1\nB2\n");

  // An empty dump is refused the same way, before the database is dropped.
  files().write_file("C:\\Luskix\\BACKUP\\vacio.sql", "");
  EXPECT_FALSE(db.restaurar_backup("C:\\Luskix\\BACKUP\\vacio.sql"));
  // The rows are still there, so the refusal came before the restore touched the database.
  EXPECT_EQ(rows(), "A1\nB2\n");
}

TEST_F(MySqlTest, DatabaseNameCannotAddCommandsToTheBatch) {
  files().make_folders("C:\\Luskix\\BACKUP");
  files().write_file("C:\\Velmora\\marca.txt", "x");
  // This earlier dump must survive, which shows that the refusal comes before the target file is
  // opened or replaced.
  files().write_file("C:\\Luskix\\BACKUP\\backup.sql", "-- an earlier dump");
  mysql db(run_);
  // Placed in a command line as it stands, the quote would close the argument and the rest would
  // run as a del of marca.txt. The name is refused instead, and both files checked below are still
  // there.
  db.basedatos = "luskix\" & del \"C:\\Velmora\\marca.txt";
  EXPECT_EQ(db.backup("C:\\Luskix\\BACKUP"), "");
  EXPECT_EQ(db.error_mensaje,
            "El nombre de la base de datos o una ruta contiene caracteres no permitidos");
  EXPECT_TRUE(files().exists("C:\\Velmora\\marca.txt"));
  EXPECT_TRUE(files().exists("C:\\Luskix\\BACKUP\\backup.sql"));
  EXPECT_TRUE(files().list("C:\\Velmora\\tmp").empty());
}

// A line break in the password would add an option of its own to the client's option file.
TEST_F(MySqlTest, AnAccountThatWouldAddOptionsIsRefusedBeforeAnyFileIsWritten) {
  // This database serves as a marker: it would be gone if the init-command in the password below
  // had been run.
  server().query("CREATE DATABASE IF NOT EXISTS victima");
  files().make_folders("C:\\Luskix\\BACKUP");
  mysql db(run_);
  const std::string programas = "C:\\Velmora\\mysql-server\\bin\\";
  // A good dump is made first, so the refusals that follow are about the account and not about a
  // missing file.
  ASSERT_NE(db.backup("C:\\Luskix\\BACKUP\\"), "");
  dialogs_.clear();
  const std::string real = test_.settings().database_root_password.reveal();
  // The later password line wins, so the client logs in and runs the command first.
  const host::Secret injected("x\npassword=" + real + "\ninit-command=DROP DATABASE victima;#");

  EXPECT_FALSE(db.restaurar_backup_full("C:\\Luskix\\BACKUP\\backup.sql", "root", injected,
                                        "luskix", programas));
  EXPECT_EQ(db.error_mensaje, "El usuario o la contraseña contiene caracteres no permitidos");
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].text,
            "Error en la restauración: El usuario o la contraseña contiene caracteres no "
            "permitidos");
  // The message tells which value was refused without repeating it, so the password does not reach
  // the screen.
  EXPECT_EQ(dialogs_.calls()[0].text.find(real), std::string::npos);
  db.clave = injected;
  EXPECT_FALSE(db.restaurar_backup("C:\\Luskix\\BACKUP\\backup.sql"));
  EXPECT_EQ(db.backup("C:\\Luskix\\BACKUP\\otro"), "");
  // The user name is held to the same rule as the password, since it goes into the same option
  // file.
  EXPECT_FALSE(db.backup_full("C:\\Luskix\\BACKUP", "full.sql", "root\nhost=otro",
                              test_.settings().database_root_password, "luskix", programas));

  EXPECT_EQ(server().query("SHOW DATABASES LIKE 'victima'"), "victima\n");
  EXPECT_EQ(rows(), "A1\nB2\n");
  EXPECT_TRUE(files().list("C:\\Velmora\\tmp").empty());
  EXPECT_EQ(files().list("C:\\Luskix\\BACKUP").size(), 1u);  // the first dump alone
}

// Cursor names are judged as table names are, before anything is sent.
TEST_F(MySqlTest, ACursorNameThatIsNoNameIsRefused) {
  mysql db(run_);
  std::string mensaje;
  // These names hold path separators, a line break or only dots.
  for (const std::string& bad : {std::string("..\\fuera"), std::string("C:\\datos\\t"),
                                 std::string("a/b"), std::string("x\ny"), std::string("..")}) {
    SCOPED_TRACE(bad);
    // The statement is an update on purpose: had it been sent before the name was judged, the
    // stock would read 99 in the check after the loop.
    EXPECT_EQ(db.consultar("UPDATE articulos SET stock = 99", bad, 1, mensaje), -1);
    EXPECT_EQ(mensaje, "El nombre del cursor contiene caracteres no permitidos");
    EXPECT_TRUE(db.error_hubo);
  }
  EXPECT_EQ(server().query("SELECT stock FROM luskix.articulos ORDER BY codigo"), "7\n-3\n");
  EXPECT_EQ(log(), "");
  // Blanks around the name are trimmed, so the cursor is arts_1. The query goes ahead although the
  // refusals before it set error_hubo and nobody cleared it.
  EXPECT_EQ(db.consultar("SELECT codigo FROM articulos", " arts_1 ", 1, mensaje), 2);
  EXPECT_TRUE(run_.sessions.current().used("arts_1"));
}

TEST_F(MySqlTest, BadDumpsLeaveTheLiveDatabaseExactlyAsItWas) {
  // More than tables, so that the comparison shows what a drop would lose.
  server().query(
      "CREATE TABLE luskix.clientes (id INT AUTO_INCREMENT PRIMARY KEY, nombre VARCHAR(30));"
      "CREATE TRIGGER luskix.alta BEFORE INSERT ON luskix.clientes FOR EACH ROW "
      "SET NEW.nombre = UPPER(NEW.nombre);"
      "INSERT INTO luskix.clientes (nombre) VALUES ('Almacén'), ('Kiosco');"
      "CREATE VIEW luskix.caros AS SELECT codigo FROM luskix.articulos WHERE precio > 100;"
      "CREATE PROCEDURE luskix.cuenta() SELECT COUNT(*) FROM luskix.clientes;");
  files().make_folders("C:\\Luskix\\BACKUP");
  mysql db(run_);
  ASSERT_EQ(db.backup("C:\\Luskix\\BACKUP"), "C:\\Luskix\\BACKUP\\backup.sql");
  const std::string entero = files().read_file("C:\\Luskix\\BACKUP\\backup.sql");
  const std::size_t primer_insert = entero.find("INSERT INTO");
  // This is the start of the line after the first INSERT, a place where text can be put in without
  // breaking a statement.
  const std::size_t tras_insert = entero.find('\n', primer_insert) + 1;
  ASSERT_NE(primer_insert, std::string::npos);
  // The reference is the server fixture's own dump, not one made by the class under test. The
  // check after it makes sure that it is a dump and not a message about a missing database.
  const std::string antes = server().dump("luskix");
  ASSERT_EQ(antes.find("no database"), std::string::npos) << antes;

  struct Caso {
    const char* nombre;
    // No value means that no file is written, while an empty text writes a file of zero bytes;
    // both must be refused.
    std::optional<std::string> contenido;  // nullopt: no file
    bool clave_mala = false;
    const char* mensaje;  // the start of the one box shown
  };
  constexpr const char* kRechazo = "El archivo de respaldo no existe o no fue especificado.";
  // The first three cases never count as a dump. The cut one ends before a statement begins, so it
  // is still valid SQL and would load without an error; it has to be recognised as incomplete. The
  // one that breaks after its first rows fails when part of it is already loaded, which is where a
  // restore straight into the live database would lose data.
  const std::vector<Caso> casos = {
      {"missing", std::nullopt, false, kRechazo},
      {"zero bytes", "", false, kRechazo},
      {"blanks only", "  \r\n\t\n   \r\n", false, kRechazo},
      {"cut before its first INSERT", entero.substr(0, primer_insert), false,
       "Error en la restauración: el archivo de respaldo C:\\Luskix\\BACKUP\\caso.sql está "
       "incompleto"},
      {"not SQL", "esto no es SQL;\n", false,
       "Error en la restauración: no se pudo cargar C:\\Luskix\\BACKUP\\caso.sql en la base de "
       "datos luskix; la base de datos quedó como estaba"},
      {"breaks after its first rows",
       entero.substr(0, tras_insert) + "esto no es SQL;\n" + entero.substr(tras_insert), false,
       "Error en la restauración: no se pudo cargar"},
      {"wrong password", entero, true,
       "Error en la restauración: no se pudo acceder a la base de datos luskix"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    dialogs_.clear();
    const std::string ruta = "C:\\Luskix\\BACKUP\\caso.sql";
    // The cases share one path, so the file of the case before has to go first.
    if (files().exists(ruta)) files().remove_file(ruta);
    if (caso.contenido) files().write_file(ruta, *caso.contenido);
    // A new object for each case, so that no error flag or password carries over from the one
    // before.
    mysql intento(run_);
    if (caso.clave_mala) intento.clave = host::Secret("wrong-password");
    EXPECT_FALSE(intento.restaurar_backup(ruta));
    // Comparing the complete dumps covers structure and rows at once.
    EXPECT_EQ(server().dump("luskix"), antes);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    // Only the beginning is compared, as some of the expected texts stop before the path or the
    // reason.
    EXPECT_TRUE(dialogs_.calls()[0].text.starts_with(caso.mensaje)) << dialogs_.calls()[0].text;
    // The refusal of the file itself is left out here; the error flag and code 16 are expected of
    // restores that failed with a reason.
    if (dialogs_.calls()[0].text != kRechazo) {
      EXPECT_TRUE(intento.error_hubo);
      EXPECT_EQ(dialogs_.calls()[0].code, 16);
    }
    // Neither the batch files, the account nor the copy of the database stays behind.
    EXPECT_TRUE(files().list("C:\\Velmora\\tmp").empty());
  }

  // The whole dump still restores, over a changed database.
  server().query("DELETE FROM luskix.clientes");
  EXPECT_TRUE(db.restaurar_backup("C:\\Luskix\\BACKUP\\backup.sql"));
  // The names are in capitals because the trigger changed them when they were first inserted. The
  // view returns A1 alone, since 1234.50 is above 100 and 0.10 is not.
  EXPECT_EQ(server().query("SELECT nombre FROM luskix.clientes ORDER BY id"), "ALMACÉN\nKIOSCO\n");
  EXPECT_EQ(server().query("SELECT codigo FROM luskix.caros"), "A1\n");
}

TEST_F(MySqlTest, FailedRestoreIntoADatabaseThatDidNotExistLeavesNone) {
  files().make_folders("C:\\Luskix\\BACKUP");
  // The first statement is valid and the second is not, so the load fails after it has already
  // created something.
  files().write_file("C:\\Luskix\\BACKUP\\roto.sql", "CREATE TABLE t (x INT);\nNOT SQL AT ALL;\n");
  server().query("DROP DATABASE luskix");
  mysql db(run_);
  EXPECT_FALSE(db.restaurar_backup("C:\\Luskix\\BACKUP\\roto.sql"));
  // A database made for the restore must not stay behind empty or half filled when the load fails.
  EXPECT_EQ(server().query("SHOW DATABASES LIKE 'luskix'"), "");
  EXPECT_TRUE(files().list("C:\\Velmora\\tmp").empty());
}

TEST_F(MySqlTest, FailedDumpOverAnEarlierGoodOneLeavesItByteForByte) {
  files().make_folders("C:\\Luskix\\BACKUP");
  files().make_folders("C:\\Previo");
  const host::Secret& clave = test_.settings().database_root_password;
  const std::string programas = "C:\\Velmora\\mysql-server\\bin";
  mysql db(run_);
  ASSERT_EQ(db.backup("C:\\Luskix\\BACKUP"), "C:\\Luskix\\BACKUP\\backup.sql");
  // backup_full takes the folder, the file name, the account, the database and the programs'
  // folder from its caller, where backup uses the object's properties.
  ASSERT_TRUE(
      db.backup_full("C:\\Previo", "backup_luskix.sql", "root", clave, "luskix", programas));
  const std::string carpeta = files().read_file("C:\\Luskix\\BACKUP\\backup.sql");
  const std::string previo = files().read_file("C:\\Previo\\backup_luskix.sql");

  // The retries fail: a refused account, a database that is not there.
  db.clave = host::Secret("wrong-password");
  EXPECT_EQ(db.backup("C:\\Luskix\\BACKUP"), "");
  EXPECT_FALSE(db.backup_full("C:\\Previo", "backup_luskix.sql", "root",
                              host::Secret("wrong-password"), "luskix", programas));
  EXPECT_FALSE(
      db.backup_full("C:\\Previo", "backup_luskix.sql", "root", clave, "no_existe", programas));
  // The old contents were read before the retries, so a dump that was emptied or partly
  // overwritten would show here.
  EXPECT_EQ(files().read_file("C:\\Luskix\\BACKUP\\backup.sql"), carpeta);
  EXPECT_EQ(files().read_file("C:\\Previo\\backup_luskix.sql"), previo);
  // One entry in each folder means that the failed attempts left no partial file beside the good
  // dump.
  EXPECT_EQ(files().list("C:\\Luskix\\BACKUP").size(), 1u);
  EXPECT_EQ(files().list("C:\\Previo").size(), 1u);

  // The earlier dump is there to restore from; a good dump takes its place.
  server().query("DELETE FROM luskix.articulos WHERE codigo = 'A1'");
  // db.clave still holds the wrong password at this point. The restore works because the full form
  // logs in with the account it is given.
  EXPECT_TRUE(db.restaurar_backup_full("C:\\Previo\\backup_luskix.sql", "root", clave, "luskix",
                                       programas));
  EXPECT_EQ(rows(), "A1\nB2\n");
  server().query("DELETE FROM luskix.articulos WHERE codigo = 'B2'");
  ASSERT_TRUE(
      db.backup_full("C:\\Previo", "backup_luskix.sql", "root", clave, "luskix", programas));
  // Only A1 was in the table when this dump was made, so the absence of 'B2' shows that the new
  // dump replaced the older one under the same name.
  EXPECT_EQ(files().read_file("C:\\Previo\\backup_luskix.sql").find("'B2'"), std::string::npos);
  EXPECT_EQ(files().list("C:\\Previo").size(), 1u);
}

TEST_F(MySqlTest, FullDumpIsJudgedByItsStatusAndItsFile) {
  files().make_folders("C:\\Previo");
  mysql db(run_);
  const host::Secret& clave = test_.settings().database_root_password;
  const std::string programas = "C:\\Velmora\\mysql-server\\bin";
  EXPECT_TRUE(
      db.backup_full("C:\\Previo", "backup_luskix.sql", "root", clave, "luskix", programas));
  EXPECT_GT(files().file_size("C:\\Previo\\backup_luskix.sql"), 0u);

  EXPECT_FALSE(
      db.backup_full("C:\\Previo", "mal.sql", "root", host::Secret("wrong"), "luskix", programas));
  // A failed login must leave no file under the requested name, not even an empty one.
  EXPECT_FALSE(files().exists("C:\\Previo\\mal.sql"));
  EXPECT_FALSE(db.backup_full("C:\\NoExiste", "x.sql", "root", clave, "luskix", programas));
  // Only the good dump is left: the batch and option files went on every path.
  ASSERT_EQ(files().list("C:\\Previo").size(), 1u);

  // The restore has to create the database itself when it is not there.
  server().query("DROP DATABASE luskix");
  EXPECT_TRUE(db.restaurar_backup_full("C:\\Previo\\backup_luskix.sql", "root", clave, "luskix",
                                       programas));
  EXPECT_EQ(rows(), "A1\nB2\n");
}

TEST_F(MySqlTest, MissingProgramsFolderIsRefusedWithItsMessage) {
  mysql db(run_);
  // A folder that does not exist and an empty path are told apart: each has its own message,
  // checked in this order below.
  db.mysql_path = "C:\\NoHay\\bin\\";
  EXPECT_EQ(db.backup("C:\\Luskix"), "");
  db.mysql_path = "";
  // The dump has some content, so the refusal concerns the programs' location and not the file.
  files().write_file("C:\\Luskix\\backup.sql", "SELECT 1;");
  EXPECT_FALSE(db.restaurar_backup("C:\\Luskix\\backup.sql"));
  ASSERT_EQ(dialogs_.calls().size(), 2u);
  EXPECT_EQ(dialogs_.calls()[0].text,
            "No se encuentra la carpeta indicada como la ubicacion de Mysql");
  EXPECT_EQ(dialogs_.calls()[0].title, "Contacte a Soporte");
  EXPECT_EQ(dialogs_.calls()[1].text, "No se indicó la ubicación de MySQL");
}

TEST_F(MySqlTest, ConnectionFileHoldsTheEncipheredAccount) {
  // The cipher is a COM class and has to be registered on the test host before the file is written
  // or its fields are read back.
  test_.host().com().register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
  mysql db(run_);
  EXPECT_FALSE(db.tiene_archivo_config());
  db.crear_archivo_config();
  db.crear_archivo_config();  // an existing file is replaced
  ASSERT_TRUE(db.tiene_archivo_config());

  xbase::Table tabla = xbase::Table::open(files(), "C:\\Velmora\\connect.dbf",
                                          xbase::OpenMode::shared, run_.session().environment());
  // Two calls leave one row, so the second replaced the file and did not append to it.
  ASSERT_EQ(tabla.record_count(), 1u);
  tabla.go_top();
  const cryp cifrado(run_);
  // Each field is enciphered by itself, so each is read from the row and deciphered separately.
  const auto valor = [&](std::string_view campo) {
    return cifrado.desencriptar(tabla.get(campo).text());
  };
  // The values are those of an mysql object whose properties nobody has changed.
  EXPECT_EQ(valor("servidor"), "localhost");
  EXPECT_EQ(valor("basedatos"), "luskix");
  EXPECT_EQ(valor("usuario"), "root");
  EXPECT_EQ(valor("clave"), test_.settings().database_root_password.reveal());
  EXPECT_EQ(valor("driver"), "MySQL ODBC 5.1 Driver");
  EXPECT_EQ(valor("path"), "C:\\Velmora\\mysql-server\\bin\\");
  // The password is not in the file as it is.
  EXPECT_EQ(files()
                .read_file("C:\\Velmora\\connect.dbf")
                .find(test_.settings().database_root_password.reveal()),
            std::string::npos);
}

}  // namespace
}  // namespace velmora
