// Snapshots of the price tables and their roll-back, on real tables with memo and index files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "backup_fixture.h"
#include "clases/bkp_precios.h"
#include "fixtures/stopped_at.h"

namespace backuptest {
namespace {

using velmora::bkp_precios;

const std::string kSnapshots = std::string(kDatos) + "bkp_precios\\";

class BkpPreciosTest : public ::testing::Test {
 protected:
  BkpPreciosTest() {
    escribir_precios("Yerba 1kg", "1500.00", "precio de lista");
    r.make_table(std::string(kDatos) + "artialter.dbf", {col("CODIGO", FieldType::character, 10)},
                 {{{"CODIGO", "A1-ALT"}}}, {{"CODIGO", "CODIGO"}});
    r.make_table(std::string(kDatos) + "listasdeprecios.dbf",
                 {col("LISTA", FieldType::character, 4), col("NOMBRE", FieldType::character, 20)},
                 {{{"LISTA", "0001"}, {"NOMBRE", "Mayorista"}}}, {{"LISTA", "LISTA"}});
    registros(1);
  }

  // articulos (with its memo) and precios: the tables a price change touches.
  void escribir_precios(const std::string& nombre, const std::string& precio,
                        const std::string& nota) {
    r.make_table(std::string(kDatos) + "articulos.dbf",
                 {col("CODIGO", FieldType::character, 10), col("NOMBRE", FieldType::character, 30),
                  col("OBS", FieldType::memo)},
                 {{{"CODIGO", "A1"}, {"NOMBRE", nombre}, {"OBS", nota}}}, {{"CODIGO", "CODIGO"}});
    r.make_table(
        std::string(kDatos) + "precios.dbf",
        {col("CODIGO", FieldType::character, 10), col("PRECIO", FieldType::numeric, 12, 2)},
        {{{"CODIGO", "A1"}, {"PRECIO", *xbase::Decimal::parse(precio)}}}, {{"CODIGO", "CODIGO"}});
  }
  void registros(std::int32_t primer_id) {
    xbase::FieldSpec id = col("ID", FieldType::integer);
    id.autoinc_step = 1;
    id.autoinc_next = primer_id;
    r.make_table(
        std::string(kDatos) + "BKPPRE.DBF",
        {id, col("FECHAHORA", FieldType::datetime), col("ARCHIVO", FieldType::character, 30),
         col("MOTIVO", FieldType::character, 100)},
        {}, {{"ID", "ID"}});
    r.make_table(std::string(kDatos) + "BKPPRE_RE.DBF",
                 {col("FECHAHORA", FieldType::datetime), col("BKP_ID", FieldType::integer),
                  col("MOTIVO", FieldType::character, 150)},
                 {});
  }
  std::vector<std::vector<std::string>> precios() {
    auto out = r.rows(std::string(kDatos) + "articulos.dbf", {"NOMBRE", "OBS"});
    for (auto& fila : r.rows(std::string(kDatos) + "precios.dbf", {"PRECIO"})) out.push_back(fila);
    return out;
  }
  std::vector<std::vector<std::string>> snapshots() {
    return r.rows(std::string(kDatos) + "BKPPRE.DBF", {"ID", "FECHAHORA", "ARCHIVO", "MOTIVO"});
  }
  std::vector<std::vector<std::string>> rollbacks() {
    return r.rows(std::string(kDatos) + "BKPPRE_RE.DBF", {"FECHAHORA", "BKP_ID", "MOTIVO"});
  }
  size_t journal() { return r.rows(std::string(kDatos) + "ERRORES.DBF", {"mensaje"}).size(); }

  BackupRun r;
};

TEST_F(BkpPreciosTest, SnapshotIsStoredUnderItsMomentAndRollsBackEveryFile) {
  registros(7);
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("antes del aumento")) << p.error_mensaje;
  EXPECT_EQ(r.names_in(kSnapshots), std::vector<std::string>{"20270101103000.zip"});
  EXPECT_EQ(r.entries(kSnapshots + "20270101103000.zip"),
            (std::vector<std::string>{
                "articulos.dbf", "articulos.cdx", "articulos.fpt", "artialter.dbf", "artialter.cdx",
                "precios.dbf", "precios.cdx", "listasdeprecios.dbf", "listasdeprecios.cdx"}));
  r.test_host().clock().set({2027, 1, 1, 23, 5, 9, 0});
  ASSERT_TRUE(p.backup()) << p.error_mensaje;
  EXPECT_EQ(snapshots(),
            (std::vector<std::vector<std::string>>{
                {"7", "01/01/2027 10:30:00", "20270101103000.zip", "antes del aumento"},
                {"8", "01/01/2027 23:05:09", "20270101230509.zip", ""}}));
  EXPECT_TRUE(r.boxes().empty());

  const auto antes = precios();
  escribir_precios("Yerba 1kg nueva", "2100.00", "aumento de enero");
  ASSERT_NE(precios(), antes);
  r.test_host().clock().set({2027, 1, 2, 8, 0, 0, 0});
  EXPECT_TRUE(p.restaurar(7, "aumento mal cargado"));
  EXPECT_FALSE(p.hubo_error) << p.error_mensaje;
  EXPECT_EQ(precios(), antes);  // the memo came back with its table and index
  EXPECT_EQ(rollbacks(), (std::vector<std::vector<std::string>>{
                             {"02/01/2027 08:00:00", "7", "aumento mal cargado copia Nro: 7"}}));
  EXPECT_EQ(r.names_in(kSnapshots),
            (std::vector<std::string>{"20270101103000.zip", "20270101230509.zip"}));
}

TEST_F(BkpPreciosTest, SnapshotWithoutTheDataFolderSettingFailsAndIsJournaled) {
  velmora::vacio config;
  r.run.oconfig = config;
  bkp_precios p(r.run);
  EXPECT_FALSE(p.backup("x"));
  EXPECT_TRUE(p.hubo_error);
  EXPECT_EQ(p.error_mensaje.rfind("Error al crear carpetas temporales", 0), 0u) << p.error_mensaje;
  EXPECT_EQ(journal(), 1u);
  EXPECT_TRUE(snapshots().empty());
  EXPECT_FALSE(r.files().exists(kSnapshots));
}

TEST_F(BkpPreciosTest, RollBackArgumentsAndUnknownIdsTouchNothing) {
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("base"));
  const auto antes = precios();
  escribir_precios("cambiado", "1.00", "cambiado");
  const auto cambiados = precios();

  EXPECT_TRUE(p.restaurar(1));
  EXPECT_EQ(p.error_mensaje, "Faltan parametros");
  // The pending error makes the next call do nothing until it is cleared.
  EXPECT_TRUE(p.restaurar(1, "x"));
  EXPECT_EQ(p.error_mensaje, "Faltan parametros");
  EXPECT_EQ(precios(), cambiados);

  p.reiniciar_error();
  EXPECT_TRUE(p.restaurar(99, "x"));
  EXPECT_EQ(p.error_mensaje, "No se encuentra el backup");
  EXPECT_EQ(precios(), cambiados);
  EXPECT_TRUE(rollbacks().empty());

  p.reiniciar_error();
  EXPECT_FALSE(p.registrar_backup(host::DateTime{2027, 1, 1, 0, 0, 0, 0}, "  ", "m"));
  EXPECT_EQ(p.error_mensaje, "No indico el archivo de backup");
  p.reiniciar_error();
  EXPECT_FALSE(p.registrar_restauracion());
  EXPECT_EQ(p.error_mensaje, "Faltan parametros");
  EXPECT_EQ(snapshots().size(), 1u);
  (void)antes;
}

TEST_F(BkpPreciosTest, MissingSnapshotFileFailsTheRollBackAndLeavesNoWorkFolder) {
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("base"));
  const auto antes = precios();
  r.test_host().clock().advance_seconds(1);
  ASSERT_TRUE(p.backup("otra"));
  r.files().remove_file(kSnapshots + "20270101103000.zip");
  escribir_precios("cambiado", "1.00", "cambiado");
  const auto cambiados = precios();

  for (int intento = 0; intento < 2; ++intento) {
    p.reiniciar_error();
    p.restaurar(1, "x");
    EXPECT_TRUE(p.hubo_error);
    EXPECT_NE(p.error_mensaje.find("20270101103000.zip"), std::string::npos) << p.error_mensaje;
    EXPECT_FALSE(r.files().exists(kSnapshots + "tmp1"));
    EXPECT_EQ(precios(), cambiados);
  }

  // The next roll-back to a snapshot that is there works at once.
  p.reiniciar_error();
  p.restaurar(2, "y");
  EXPECT_FALSE(p.hubo_error) << p.error_mensaje;
  EXPECT_EQ(precios(), antes);
  EXPECT_EQ(journal(), 2u);
  EXPECT_EQ(rollbacks().size(), 1u);
}

TEST_F(BkpPreciosTest, RollBackWithAReadOnlyTargetLeavesTheNineFilesByteForByte) {
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("base"));
  const auto antes = precios();
  escribir_precios("cambiado", "1.00", "cambiado");
  // The last file of the set: every other one would be swapped before it fails.
  const std::string solo_lectura = std::string(kDatos) + "listasdeprecios.cdx";
  ASSERT_EQ(::chmod(r.test_host().native(solo_lectura).c_str(), 0444), 0);
  std::map<std::string, std::string> vivos;
  for (std::string_view archivo : bkp_precios::archivos)
    vivos[std::string(archivo)] = r.files().read_file(std::string(kDatos) + std::string(archivo));
  const auto carpeta = r.names_in(kDatos);

  p.restaurar(1, "x");
  EXPECT_EQ(p.error_mensaje, "Fallo la verificacion del backup a restaurar");
  for (const auto& [archivo, bytes] : vivos) {
    SCOPED_TRACE(archivo);
    EXPECT_EQ(r.files().read_file(std::string(kDatos) + archivo), bytes);
  }
  EXPECT_EQ(r.names_in(kDatos), carpeta);  // nothing staged is left beside the tables
  EXPECT_FALSE(r.files().exists(kSnapshots + "tmp1"));
  EXPECT_TRUE(rollbacks().empty());
  EXPECT_EQ(journal(), 1u);

  ASSERT_EQ(::chmod(r.test_host().native(solo_lectura).c_str(), 0644), 0);
  p.reiniciar_error();
  p.restaurar(1, "x");
  EXPECT_FALSE(p.hubo_error) << p.error_mensaje;
  EXPECT_EQ(precios(), antes);
}

TEST_F(BkpPreciosTest, RollBackWhoseProofFailsLeavesTheLiveTables) {
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("base"));
  // The stored snapshot loses the memo file of articulos.
  r.files().make_folders("C:\\roto");
  r.files().make_folders("C:\\roto\\x");
  velmora::zip z(r.run);
  z.archivozip = kSnapshots + "20270101103000.zip";
  z.directoriodestino = "C:\\roto\\x";
  ASSERT_EQ(z.descomprimir(), 9);
  r.files().remove_file("C:\\roto\\x\\articulos.fpt");
  velmora::zip pack(r.run);
  pack.archivozip = kSnapshots + "20270101103000.zip";
  pack.agregar("C:\\roto\\x\\*.*");
  ASSERT_EQ(pack.comprimir(), 8);

  escribir_precios("cambiado", "1.00", "cambiado");
  const auto cambiados = precios();
  p.restaurar(1, "x");
  EXPECT_EQ(p.error_mensaje, "Fallo la verificacion del backup a restaurar");
  EXPECT_EQ(precios(), cambiados);
  EXPECT_TRUE(rollbacks().empty());
  EXPECT_FALSE(r.files().exists(kSnapshots + "tmp1"));
  EXPECT_EQ(journal(), 1u);
}

TEST_F(BkpPreciosTest, LeftoversOfAnInterruptedSnapshotNeverPassForANewOne) {
  // An interrupted snapshot left good tables in both work folders.
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("base"));
  for (const char* carpeta : {"tmp1\\", "tmp2\\"}) {
    r.files().make_folders(kSnapshots + carpeta);
    for (std::string_view archivo : bkp_precios::archivos)
      r.files().copy_file(std::string(kDatos) + std::string(archivo),
                          kSnapshots + carpeta + std::string(archivo), true);
  }
  // This time the archive cannot be unpacked: the proof must not find the old files.
  r.files().remove_file(std::string(kPrograma) + "aUnZip32.dll");
  r.test_host().clock().advance_seconds(5);
  EXPECT_FALSE(p.backup("segunda"));
  EXPECT_EQ(p.error_mensaje.rfind("Fallo la verificacion de la copia de seguridad ", 0), 0u)
      << p.error_mensaje;
  EXPECT_EQ(snapshots().size(), 1u);
  // The failed snapshot took its work folders with it.
  EXPECT_EQ(r.names_in(kSnapshots), std::vector<std::string>{"20270101103000.zip"});
}

TEST_F(BkpPreciosTest, SecondSnapshotInTheSameSecondKeepsTheFirstFile) {
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("primera"));
  const std::string primera = r.files().read_file(kSnapshots + "20270101103000.zip");
  escribir_precios("cambiado", "1.00", "cambiado");
  EXPECT_FALSE(p.backup("segunda"));
  EXPECT_EQ(p.error_mensaje.rfind("Error al copiar los archivos a la carpeta de backup", 0), 0u)
      << p.error_mensaje;
  EXPECT_EQ(r.files().read_file(kSnapshots + "20270101103000.zip"), primera);
  EXPECT_EQ(snapshots().size(), 1u);
  // No work folder is left behind, so the next roll-back works.
  EXPECT_EQ(r.names_in(kSnapshots), std::vector<std::string>{"20270101103000.zip"});
  p.reiniciar_error();
  p.restaurar(1, "vuelta");
  EXPECT_FALSE(p.hubo_error) << p.error_mensaje;
  EXPECT_EQ(r.rows(std::string(kDatos) + "articulos.dbf", {"NOMBRE"}),
            std::vector<std::vector<std::string>>{{"Yerba 1kg"}});
}

#if VELMORA_FAULT_INJECTION
TEST_F(BkpPreciosTest, ARollBackKilledWhileSwappingEndsAsOneCleanRunWhenRunAgain) {
  bkp_precios p(r.run);
  ASSERT_TRUE(p.backup("base"));
  const auto antes = precios();
  for (const char* despues : {"roll-back", "snapshot"}) {
    SCOPED_TRACE(despues);
    escribir_precios("cambiado", "1.00", "cambiado");
    const auto cambiados = precios();
    // A roll-back stopped with one file swapped, as a kill there would.
    ASSERT_EQ(
        testsupport::stopped_at("replace.swapping", [&] { bkp_precios(r.run).restaurar(1, "x"); }),
        testsupport::kStopped);
    ASSERT_TRUE(r.files().exists(kSnapshots + "tmp1"));

    p.reiniciar_error();
    if (std::string(despues) == "roll-back") {
      p.restaurar(1, "x");
      EXPECT_FALSE(p.hubo_error) << p.error_mensaje;
      EXPECT_EQ(precios(), antes);
    } else {
      // A snapshot reads the tables as they were before the cut-off roll-back.
      r.test_host().clock().advance_seconds(1);
      ASSERT_TRUE(p.backup("tras el corte")) << p.error_mensaje;
      EXPECT_EQ(precios(), cambiados);
    }
    EXPECT_FALSE(r.files().exists(kSnapshots + "tmp1"));
    for (const std::string& nombre : r.names_in(kDatos))
      EXPECT_EQ(nombre.find("~bkp_precios"), std::string::npos) << nombre;
  }
}
#endif

}  // namespace
}  // namespace backuptest
