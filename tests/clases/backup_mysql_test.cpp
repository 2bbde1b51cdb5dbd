// The full backup with the product's database: the dump travels enciphered in the archive and
// the restore loads it back, against a private MariaDB server (the batch host runs the real
// client and dump programs).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "backup_fixture.h"
#include "clases/backup.h"
#include "clases/cryp.h"
#include "clases/mysql.h"
#include "fixtures/mariadb_server.h"

namespace backuptest {
namespace {

auto* const mariadb = static_cast<testsupport::MariaDbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MariaDbEnvironment));

testsupport::MariaDbServer& server() {
  return mariadb->server();
}

testsupport::TestHostOptions con_servidor() {
  testsupport::TestHostOptions options;
  options.extra_toml = server().settings_toml();
  return options;
}

class BackupMysqlTest : public ::testing::Test {
 protected:
  BackupMysqlTest() : r(con_servidor()) {
    server().use_root_password(r.test_host().settings().database_root_password.reveal());
    r.test_host().put_file("Velmora/mysql-server/bin/mysql.exe", "");
    r.test_host().put_file("Velmora/mysql-server/bin/mysqldump.exe", "");
    r.files().make_folders("C:\\luskix");
    r.run.oconfig->agregar_propiedad("mysql_habilitar", xbase::Value(true));
    r.run.omysql = std::make_unique<velmora::mysql>(r.run);
    server().query(
        "DROP DATABASE IF EXISTS luskix; CREATE DATABASE luskix;"
        "CREATE TABLE luskix.ventas (nro INT, cliente VARCHAR(30));"
        "INSERT INTO luskix.ventas VALUES (1, 'Almacén Ñandú'), (2, 'Kiosco Sur');");
  }

  std::string ventas() {
    return server().query("SELECT nro, cliente FROM luskix.ventas ORDER BY nro");
  }

  BackupRun r;
};

TEST_F(BackupMysqlTest, DumpTravelsEncipheredAndTheRestoreLoadsIt) {
  velmora::backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  ASSERT_TRUE(b.hacer_backup()) << testing::PrintToString(r.boxes());
  const std::string archivo = "C:\\Copias\\" + b.archivobackup;
  const auto nombres = r.entries(archivo);
  ASSERT_NE(std::find(nombres.begin(), nombres.end(), "backup.sql"), nombres.end())
      << testing::PrintToString(nombres);

  // The dump is not readable without the key.
  r.files().make_folders("C:\\revision");
  velmora::zip z(r.run);
  z.archivozip = archivo;
  z.directoriodestino = "C:\\revision";
  z.archivosextraer = "backup.sql";
  ASSERT_EQ(z.descomprimir(), 1);
  EXPECT_EQ(r.files().read_file("C:\\revision\\backup.sql").find("Kiosco Sur"), std::string::npos);
  ASSERT_TRUE(velmora::cryp(r.run).desencriptar_archivo("C:\\revision\\backup.sql"));
  EXPECT_NE(r.files().read_file("C:\\revision\\backup.sql").find("Kiosco Sur"), std::string::npos);

  const std::string antes = ventas();
  server().query(
      "DELETE FROM luskix.ventas WHERE nro = 2; INSERT INTO luskix.ventas VALUES (3, 'x')");
  EXPECT_TRUE(b.restaurar_backup(archivo)) << testing::PrintToString(r.boxes());
  EXPECT_EQ(ventas(), antes);
  EXPECT_TRUE(r.boxes().empty()) << testing::PrintToString(r.boxes());
  EXPECT_TRUE(r.names_in(kTemporal).empty());
}

TEST_F(BackupMysqlTest, RestoreWithAReadOnlyTargetChangesNothingAndAGoodOneRestoresAll) {
  velmora::backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  ASSERT_TRUE(b.hacer_backup()) << testing::PrintToString(r.boxes());
  const std::string archivo = "C:\\Copias\\" + b.archivobackup;
  const auto respaldadas = r.table_files();
  const std::string base_respaldada = server().dump("luskix");

  r.make_table(std::string(kDatos) + "CLIENTES.DBF",
               {col("CODIGO", FieldType::character, 5), col("NOMBRE", FieldType::character, 30),
                col("NOTAS", FieldType::memo)},
               {{{"CODIGO", "00009"}, {"NOMBRE", "Otro"}, {"NOTAS", "nuevo"}}},
               {{"CODIGO", "CODIGO"}});
  server().query("DELETE FROM luskix.ventas WHERE nro = 2");
  const auto vivas = r.table_files(true);
  const std::string base_viva = server().dump("luskix");
  // The memo file goes in after every table and index: they must all come back.
  const std::string solo_lectura = std::string(kDatos) + "CLIENTES.FPT";
  ASSERT_EQ(::chmod(r.test_host().native(solo_lectura).c_str(), 0444), 0);

  EXPECT_FALSE(b.restaurar_backup(archivo));
  EXPECT_EQ(r.table_files(true), vivas);
  EXPECT_EQ(server().dump("luskix"), base_viva);
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_NE(r.boxes()[0].find("Access is denied: " + solo_lectura), std::string::npos)
      << r.boxes()[0];
  EXPECT_TRUE(r.names_in(kTemporal).empty());

  ASSERT_EQ(::chmod(r.test_host().native(solo_lectura).c_str(), 0644), 0);
  r.dialogs.clear();
  EXPECT_TRUE(b.restaurar_backup(archivo)) << testing::PrintToString(r.boxes());
  EXPECT_EQ(r.table_files(), respaldadas);
  EXPECT_EQ(server().dump("luskix"), base_respaldada);
  EXPECT_TRUE(r.boxes().empty()) << testing::PrintToString(r.boxes());
}

TEST_F(BackupMysqlTest, DumpThatDeciphersButDoesNotLoadIsShownAndLeavesTheDatabase) {
  velmora::backup b(r.run);
  b.carpeta_temporal_backup = b.crear_subcarpeta_temporal();
  ASSERT_TRUE(b.copiar_archivos_a_carpeta_temporal());
  r.files().write_file(b.carpeta_temporal_backup + "backup.sql", "esto no es SQL;\n");
  ASSERT_EQ(b.encriptar_archivos_carpeta_temporal(), 1);
  r.files().make_folders("C:\\Copias");
  r.files().copy_file(b.comprimir_archivos_carpeta_temporal(), "C:\\Copias\\malo.cab", true);
  b.limpiar_carpeta_temporal();
  const std::string base_viva = server().dump("luskix");

  EXPECT_FALSE(b.restaurar_backup("C:\\Copias\\malo.cab"));
  EXPECT_EQ(server().dump("luskix"), base_viva);
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_TRUE(r.boxes()[0].starts_with("Error en la restauración: no se pudo cargar "))
      << r.boxes()[0];
  EXPECT_TRUE(r.rows(std::string(kDatos) + "BACKUPS.DBF", {"ID"}).empty());
  EXPECT_TRUE(r.names_in(kTemporal).empty());
}

TEST_F(BackupMysqlTest, FailedDumpFailsTheBackup) {
  r.run.omysql->clave = host::Secret("wrong-password");
  velmora::backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  EXPECT_FALSE(b.hacer_backup());
  EXPECT_EQ(r.boxes(), std::vector<std::string>{"Error: No se pudo respaldar la base de datos."});
  EXPECT_TRUE(r.names_in("C:\\Copias").empty());
  EXPECT_TRUE(r.names_in(kTemporal).empty());
  EXPECT_TRUE(r.rows(std::string(kDatos) + "BACKUPS.DBF", {"ID"}).empty());
}

}  // namespace
}  // namespace backuptest
