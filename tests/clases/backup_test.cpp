// The full backup into a folder and its restore, on real tables, archives and the cipher; the
// product without a MySQL database (the database part runs against a server elsewhere).
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "clases/backup.h"
#include "clases/cryp.h"
#include "clases/mysql.h"
#include "fixtures/stopped_at.h"
#include "host/error.h"
#include "host/win_path.h"

namespace backuptest {
namespace {

using velmora::backup;

constexpr const char* kArchivo = "bkp_velmora_20270101103000_20123456789.cab";

class BackupTest : public ::testing::Test {
 protected:
  BackupTest() { r.run.omysql = std::make_unique<velmora::mysql>(r.run); }

  std::vector<std::vector<std::string>> registro() {
    return r.rows(std::string(kDatos) + "BACKUPS.DBF",
                  {"ID", "ACCION", "TIPO", "DESTINO", "FILENAME", "NOTA", "USUARIO", "PUESTO",
                   "FECHORAFIN", "FECHAHORA"});
  }
  std::vector<std::vector<std::string>> clientes() {
    return r.rows(std::string(kDatos) + "CLIENTES.DBF", {"CODIGO", "NOMBRE", "NOTAS"});
  }

  BackupRun r;
};

TEST_F(BackupTest, FolderBackupPacksEncipheredTablesAndRestoresThem) {
  FormularioEspia form;
  backup b(r.run);
  b.carpeta_destino_backup = "  C:\\Copias\\Semanal  ";  // missing: made by the backup
  b.nota_backup = "cierre de mes";
  b.oform = &form;
  const auto antes = clientes();

  ASSERT_TRUE(b.hacer_backup()) << testing::PrintToString(r.boxes());
  EXPECT_TRUE(r.boxes().empty()) << testing::PrintToString(r.boxes());
  EXPECT_EQ(form.porcentajes(), (std::vector<int>{5, 10, 15, 20, 25, 50, 25, 50, 60, 90, 99}));
  EXPECT_EQ(b.archivobackup, kArchivo);
  EXPECT_EQ(b.carpeta_destino_backup, "C:\\Copias\\Semanal\\");

  // Delivered, kept in the program's backup folder, the work folder gone.
  const std::string entregado = std::string("C:\\Copias\\Semanal\\") + kArchivo;
  ASSERT_TRUE(r.files().file_exists(entregado));
  EXPECT_EQ(r.files().read_file(entregado), r.files().read_file(std::string(kCopias) + kArchivo));
  EXPECT_TRUE(r.names_in(kTemporal).empty());

  // The tables, their memo and index files; neither the journal nor the resource table, and
  // no dump without a database. Each entry enciphered with the shared key.
  auto nombres = r.entries(entregado);
  for (auto& nombre : nombres) nombre = host::winpath::upper(nombre);
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::string>{"BACKUPS.CDX", "BACKUPS.DBF", "CLIENTES.CDX",
                                               "CLIENTES.DBF", "CLIENTES.FPT"}));
  r.files().make_folders("C:\\revision");
  velmora::zip z(r.run);
  z.archivozip = entregado;
  z.directoriodestino = "C:\\revision";
  ASSERT_EQ(z.descomprimir(), 5);
  const std::string original = r.files().read_file(std::string(kDatos) + "CLIENTES.FPT");
  EXPECT_NE(r.files().read_file("C:\\revision\\CLIENTES.FPT"), original);
  EXPECT_TRUE(velmora::cryp(r.run).desencriptar_archivo("C:\\revision\\CLIENTES.FPT"));
  EXPECT_EQ(r.files().read_file("C:\\revision\\CLIENTES.FPT"), original);

  const auto filas = registro();
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0],
            (std::vector<std::string>{"0000000001", "BACKUP", "CARPETA", "C:\\Copias\\Semanal\\",
                                      kArchivo, "cierre de mes", "ADMIN", "001",
                                      "01/01/2027 10:30:00", "01/01/2027 10:30:00"}));

  // The data changes; the restore brings the tables back. The archive holds no dump, so the
  // access object refuses the database part with its own message and leaves it alone.
  r.make_table(std::string(kDatos) + "CLIENTES.DBF",
               {col("CODIGO", FieldType::character, 5), col("NOMBRE", FieldType::character, 30),
                col("NOTAS", FieldType::memo)},
               {{{"CODIGO", "00009"}, {"NOMBRE", "Otro"}, {"NOTAS", "nuevo"}}},
               {{"CODIGO", "CODIGO"}});
  r.dialogs.clear();
  r.test_host().clock().advance_seconds(60);
  form.reportes.clear();
  EXPECT_TRUE(b.restaurar_backup(entregado));
  EXPECT_EQ(clientes(), antes);
  EXPECT_EQ(r.boxes(),
            (std::vector<std::string>{"El archivo de respaldo no existe o no fue especificado."}));
  EXPECT_EQ(form.porcentajes(), (std::vector<int>{5, 25, 60, 90, 95, 99}));
  EXPECT_TRUE(r.names_in(kTemporal).empty());
  // BACKUPS came back as it was when packed (empty) and then records the restoration.
  EXPECT_EQ(registro(), (std::vector<std::vector<std::string>>{
                            {"0000000001", "RESTAURACION", "", "", entregado, "cierre de mes",
                             "ADMIN", "001", "01/01/2027 10:31:00", "01/01/2027 10:31:00"}}));
}

TEST_F(BackupTest, DestinationThatCannotBeMadeEndsTheBackupBeforeAnything) {
  r.files().write_file("C:\\Copias", "a file where the folder should be");
  for (const char* destino : {"C:\\Copias\\Semanal", "   "}) {
    SCOPED_TRACE(destino);
    r.dialogs.clear();
    FormularioEspia form;
    backup b(r.run);
    b.carpeta_destino_backup = destino;
    b.oform = &form;
    EXPECT_FALSE(b.hacer_backup());
    const std::string esperado = std::string("No existe la carpeta de destino del backup : ") +
                                 (std::string(destino) == "   " ? "" : "C:\\Copias\\Semanal\\");
    EXPECT_EQ(r.boxes(), std::vector<std::string>{esperado});
    EXPECT_TRUE(form.reportes.empty());
    EXPECT_FALSE(r.files().exists(kTemporal));
    EXPECT_TRUE(registro().empty());
  }
}

TEST_F(BackupTest, DestinationDriveWithoutRoomEndsTheBackupAndCleansUp) {
  // A drive on a file system that has no free blocks.
  BackupRun lleno({.extra_toml = "[host.drives]\nP = \"/proc\"\n",
                   .download_server_toml = {},
                   .web_service_toml = {},
                   .now = {2027, 1, 1, 10, 30, 0, 0}});
  lleno.run.omysql = std::make_unique<velmora::mysql>(lleno.run);
  backup b(lleno.run);
  b.carpeta_destino_backup = "P:\\";
  EXPECT_FALSE(b.hacer_backup());
  EXPECT_EQ(lleno.boxes(), std::vector<std::string>{
                               "No hay suficiente espacio disponible en la unidad de destino"});
  EXPECT_TRUE(lleno.names_in(kTemporal).empty());
  EXPECT_TRUE(lleno.rows(std::string(kDatos) + "BACKUPS.DBF", {"ID"}).empty());
}

TEST_F(BackupTest, ArchiveNameCarriesTheTaxNumberDigits) {
  struct Caso {
    const char* nombre;
    std::optional<std::string> cuit;  // nullopt: no such setting
    bool sin_configuracion;
    std::string sufijo;
  };
  const std::vector<Caso> casos = {{"con guiones", "20-12345678-9", false, "_20123456789.cab"},
                                   {"sin setting", std::nullopt, false, "_nocuit.cab"},
                                   {"sin configuracion", std::nullopt, true, "_nocuit.cab"},
                                   {"vacio", "", false, "_.cab"}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    BackupRun run;
    if (caso.sin_configuracion) {
      run.run.oconfig.reset();
    } else {
      velmora::vacio config;
      if (caso.cuit) config.agregar_propiedad("empresa_cuit", xbase::Value(*caso.cuit));
      run.run.oconfig = config;
    }
    backup b(run.run);
    b.carpeta_temporal_backup = b.crear_subcarpeta_temporal();
    run.files().write_file(b.carpeta_temporal_backup + "A.DBF", "tabla");
    const std::string archivo = b.comprimir_archivos_carpeta_temporal();
    EXPECT_EQ(archivo, b.carpeta_temporal_backup + "bkp_velmora_20270101103000" + caso.sufijo);
    EXPECT_EQ(run.entries(archivo), std::vector<std::string>{"A.DBF"});
  }
}

TEST_F(BackupTest, RegisterNumbersFollowTheHighestIdAndKeepTheIndex) {
  r.make_table(std::string(kDatos) + "BACKUPS.DBF", BackupRun::backups_columns(),
               {{{"ID", "0000000007"}}, {{"ID", "0000000041"}}, {{"ID", "0000000012"}}},
               {{"ID", "ID"}});
  backup b(r.run);
  b.backupnube = true;
  b.carpeta_destino_backup = "C:\\Copias\\";
  b.archivobackup = kArchivo;
  b.registrar_backup({2027, 1, 1, 9, 0, 0, 0});
  const auto filas = registro();
  ASSERT_EQ(filas.size(), 4u);
  EXPECT_EQ(filas[3][0], "0000000042");
  EXPECT_EQ(filas[3][1], "BACKUP");
  EXPECT_EQ(filas[3][2], "NUBE");
  EXPECT_EQ(filas[3][3], "");
  EXPECT_EQ(filas[3][8], "01/01/2027 09:00:00");

  // The tag saw the new row: a seek finds it.
  const xbase::Environment env = xbase::Environment::working();
  xbase::Table tabla = xbase::Table::open(r.files(), std::string(kDatos) + "BACKUPS.DBF",
                                          xbase::OpenMode::shared, env);
  auto indice = xbase::TableIndex::attach(tabla);
  indice->set_order(tabla, "ID");
  EXPECT_EQ(indice->seek(tabla, xbase::Value("0000000042")), xbase::SeekResult::found);
  tabla.close();
}

TEST_F(BackupTest, CopyOfOneKindRefusesOtherKindsAndLogsMissingFiles) {
  backup b(r.run);
  r.files().make_folders("C:\\destino");
  EXPECT_FALSE(b.copiar_archivos("txt", kDatos, "C:\\destino"));
  EXPECT_FALSE(b.copiar_archivos(" cab ", kDatos, "C:\\destino"));
  EXPECT_EQ(r.boxes(),
            (std::vector<std::string>{
                "Error: El tipo de archivo especificado no es válido. Se esperaba 'DBF', 'CDX' , "
                "'FPT' , 'ZIP'.",
                "No se encontraron archivos de tipo CAB en C:\\Velmora\\data\\"}));
  EXPECT_EQ(r.files().read_file("C:\\Velmora\\backup_log.txt"),
            "01/01/2027 10:30:00 - No se encontraron archivos de tipo CAB en "
            "C:\\Velmora\\data\\\r\n");

  EXPECT_TRUE(b.copiar_archivos("dbf", kDatos, "C:\\destino"));
  EXPECT_EQ(r.names_in("C:\\destino"), (std::vector<std::string>{"BACKUPS.DBF", "CLIENTES.DBF"}));
}

TEST_F(BackupTest, RestoreOfAnArchiveThatDoesNotDecipherReplacesNothing) {
  // Entries in the clear (another key, or a changed archive) are not the product's files.
  r.files().make_folders("C:\\ajeno");
  r.files().write_file("C:\\ajeno\\CLIENTES.DBF", "not a table");
  velmora::zip z(r.run);
  z.archivozip = "C:\\ajeno\\ajeno.cab";
  z.agregar("C:\\ajeno\\*.DBF");
  ASSERT_EQ(z.comprimir(), 1);
  const auto antes = clientes();

  backup b(r.run);
  EXPECT_FALSE(b.restaurar_backup("C:\\ajeno\\ajeno.cab"));
  EXPECT_EQ(clientes(), antes);
  EXPECT_EQ(r.boxes(), std::vector<std::string>{
                           "No se pudieron descifrar los archivos del backup C:\\ajeno\\ajeno.cab; "
                           "no se restauró ningún dato"});
  EXPECT_TRUE(registro().empty());
  EXPECT_TRUE(r.names_in(kTemporal).empty());

  // A missing archive: the wrapper says so, nothing else happens.
  r.dialogs.clear();
  EXPECT_FALSE(b.restaurar_backup("C:\\ajeno\\no_existe.cab"));
  EXPECT_EQ(r.boxes(),
            std::vector<std::string>{"No ha definido el archivo zip de origen o no exite"});
  EXPECT_TRUE(registro().empty());
}

TEST_F(BackupTest, TablesNamedLikeTheJournalAreBackedUpAndRestored) {
  // A product table whose name ends in ERRORES is not the error journal.
  const auto tipos = [&](const char* nombre) {
    r.make_table(std::string(kDatos) + "TIPOERRORES.DBF",
                 {col("CODIGO", FieldType::character, 3), col("TEXTO", FieldType::memo)},
                 {{{"CODIGO", "E01"}, {"TEXTO", nombre}}}, {{"CODIGO", "CODIGO"}});
  };
  tipos("stock negativo");
  const auto antes = r.rows(std::string(kDatos) + "TIPOERRORES.DBF", {"CODIGO", "TEXTO"});
  backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  ASSERT_TRUE(b.hacer_backup()) << testing::PrintToString(r.boxes());
  auto nombres = r.entries("C:\\Copias\\" + b.archivobackup);
  for (auto& nombre : nombres) nombre = host::winpath::upper(nombre);
  for (const char* nombre : {"TIPOERRORES.DBF", "TIPOERRORES.CDX", "TIPOERRORES.FPT"})
    EXPECT_NE(std::find(nombres.begin(), nombres.end(), nombre), nombres.end()) << nombre;
  for (const char* nombre : {"ERRORES.DBF", "FOXUSER.DBF"})
    EXPECT_EQ(std::find(nombres.begin(), nombres.end(), nombre), nombres.end()) << nombre;

  tipos("otra cosa");
  EXPECT_TRUE(b.restaurar_backup("C:\\Copias\\" + b.archivobackup));
  EXPECT_EQ(r.rows(std::string(kDatos) + "TIPOERRORES.DBF", {"CODIGO", "TEXTO"}), antes);
}

TEST_F(BackupTest, ArchiveWhoseTableDoesNotOpenReplacesNothing) {
  // An archive whose index of CLIENTES belongs to another state of the table.
  backup b(r.run);
  b.carpeta_temporal_backup = b.crear_subcarpeta_temporal();
  ASSERT_TRUE(b.copiar_archivos_a_carpeta_temporal());
  r.files().make_folders("C:\\otro");
  r.make_table("C:\\otro\\CLIENTES.DBF",
               {col("CODIGO", FieldType::character, 5), col("NOMBRE", FieldType::character, 30),
                col("NOTAS", FieldType::memo)},
               {{{"CODIGO", "1"}}, {{"CODIGO", "2"}}, {{"CODIGO", "3"}}}, {{"CODIGO", "CODIGO"}});
  r.files().copy_file("C:\\otro\\CLIENTES.CDX", b.carpeta_temporal_backup + "CLIENTES.CDX", true);
  ASSERT_EQ(b.encriptar_archivos_carpeta_temporal(), 1);
  const std::string empaquetado = b.comprimir_archivos_carpeta_temporal();
  r.files().copy_file(empaquetado, "C:\\otro\\viejo.cab", true);
  b.limpiar_carpeta_temporal();

  r.make_table(std::string(kDatos) + "CLIENTES.DBF",
               {col("CODIGO", FieldType::character, 5), col("NOMBRE", FieldType::character, 30),
                col("NOTAS", FieldType::memo)},
               {{{"CODIGO", "00009"}, {"NOMBRE", "Otro"}, {"NOTAS", "nuevo"}}},
               {{"CODIGO", "CODIGO"}});
  const auto vivos = r.table_files(true);
  EXPECT_FALSE(b.restaurar_backup("C:\\otro\\viejo.cab"));
  EXPECT_EQ(r.table_files(true), vivos);
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_TRUE(r.boxes()[0].starts_with("No se puede abrir la tabla ")) << r.boxes()[0];
  EXPECT_TRUE(r.boxes()[0].ends_with("; no se restauró ningún dato")) << r.boxes()[0];
  EXPECT_TRUE(registro().empty());
  EXPECT_TRUE(r.names_in(kTemporal).empty());
  // Nothing staged is left beside the tables.
  for (const std::string& nombre : r.names_in(kDatos))
    EXPECT_EQ(nombre.find("~restauracion"), std::string::npos) << nombre;
}

TEST_F(BackupTest, SettingsMissingReachTheCallerAndLeaveNoWorkFolder) {
  r.run.oconfig.reset();
  backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  EXPECT_THROW(b.hacer_backup(), host::Error);
  EXPECT_TRUE(r.names_in(kTemporal).empty());
  EXPECT_TRUE(registro().empty());
}

TEST_F(BackupTest, FolderCopyTakesTablesAndProgramsAndJournalsEachFailure) {
  r.files().write_file("C:\\Velmora\\data\\velmora.exe", "programa");
  const std::vector<std::string> copiados = {"BACKUPS.CDX",  "BACKUPS.DBF", "CLIENTES.CDX",
                                             "CLIENTES.DBF", "ERRORES.DBF", "VELMORA.EXE"};
  backup b(r.run);
  r.files().make_folders("C:\\copia");
  EXPECT_TRUE(b.respaldar_carpeta(" C:\\Velmora\\data ", "C:\\copia"));
  EXPECT_EQ(r.names_in("C:\\copia"), copiados);  // no memo files, no resource table

  // Into a folder that does not exist: every copy fails, each journaled, still true.
  EXPECT_TRUE(b.respaldar_carpeta(kDatos, "C:\\no_existe"));
  const auto journal = r.rows(std::string(kDatos) + "ERRORES.DBF", {"metodo", "mensaje"});
  ASSERT_EQ(journal.size(), copiados.size());
  for (const auto& fila : journal) {
    EXPECT_EQ(fila[0], "respaldar_carpeta");
    EXPECT_NE(fila[1].find("C:\\no_existe\\"), std::string::npos) << fila[1];
  }
}

#if VELMORA_FAULT_INJECTION
TEST_F(BackupTest, ARestoreKilledWhileSwappingEndsAsOneCleanRunWhenRunAgain) {
  backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  ASSERT_TRUE(b.hacer_backup());
  const std::string archivo = "C:\\Copias\\" + b.archivobackup;
  const auto respaldadas = r.table_files();
  r.make_table(std::string(kDatos) + "CLIENTES.DBF",
               {col("CODIGO", FieldType::character, 5), col("NOMBRE", FieldType::character, 30),
                col("NOTAS", FieldType::memo)},
               {{{"CODIGO", "00009"}, {"NOMBRE", "Otro"}, {"NOTAS", "nuevo"}}},
               {{"CODIGO", "CODIGO"}});
  const auto cambiadas = r.table_files();

  // A restore stopped with one file swapped, as a kill there would.
  ASSERT_EQ(
      testsupport::stopped_at("replace.swapping", [&] { backup(r.run).restaurar_backup(archivo); }),
      testsupport::kStopped);

  // A backup taken now packs the tables as they were before the cut-off restore.
  velmora::backup otro(r.run);
  otro.carpeta_destino_backup = "C:\\Copias\\Otra";
  r.test_host().clock().advance_seconds(1);
  ASSERT_TRUE(otro.hacer_backup()) << testing::PrintToString(r.boxes());
  EXPECT_EQ(r.table_files(), cambiadas);

  // The restore run again ends as one clean run.
  EXPECT_TRUE(b.restaurar_backup(archivo));
  EXPECT_EQ(r.table_files(), respaldadas);
  for (const std::string& nombre : r.names_in(kDatos))
    EXPECT_EQ(nombre.find("~restauracion"), std::string::npos) << nombre;
}
#endif

}  // namespace
}  // namespace backuptest
