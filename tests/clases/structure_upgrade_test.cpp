// Tables and columns: creation of a new installation's tables and upgrades of installed ones.
#include <gtest/gtest.h>

#include "clases/dbf_etiquetas.h"
#include "clases/structure_fixture.h"
#include "fixtures/stopped_at.h"

namespace testsupport {
namespace {

using xbase::Decimal;
using xbase::FieldSpec;
using xbase::FieldType;
using xbase::Value;

FieldSpec col(std::string name, FieldType type, int width = 0, int decimals = 0) {
  FieldSpec spec;
  spec.name = std::move(name);
  spec.type = type;
  spec.width = width;
  spec.decimals = decimals;
  return spec;
}

class StructureUpgrade : public StructureFixture {
 protected:
  // CLIENTES as an older release had it: NOMBRE narrower, no ALTA, an OBSOLETO column, and
  // CODIGO not yet numbering itself.
  void install_old_clientes() {
    write_table(files(), data("CLIENTES.DBF"),
                {col("CODIGO", FieldType::integer), col("NOMBRE", FieldType::character, 20),
                 col("OBSOLETO", FieldType::character, 5), col("SALDO", FieldType::numeric, 12, 2),
                 col("ACTIVO", FieldType::logical), col("NOTAS", FieldType::memo)},
                {
                    {{"CODIGO", Value(1)},
                     {"NOMBRE", Value("Ana Pérez")},
                     {"OBSOLETO", Value("x")},
                     {"SALDO", Value(*Decimal::parse("10.50"))},
                     {"ACTIVO", Value(true)},
                     {"NOTAS", Value("cliente de años")}},
                    {{"CODIGO", Value(2)},
                     {"NOMBRE", Value("Ñandú SRL")},
                     {"OBSOLETO", Value("y")},
                     {"SALDO", Value(*Decimal::parse("-3.25"))},
                     {"ACTIVO", Value(false)}},
                    {{"CODIGO", Value(7)}, {"NOMBRE", Value("Zoe")}, {"ACTIVO", Value(true)}},
                });
  }
  void install_current(const ReleaseStructures& release, const std::string& table) {
    write_table(files(), data(table), release.specs_of(table), {});
  }
  void install_settings(const std::vector<SettingRow>& rows) {
    write_settings(files(), data("PARAMETROS.DBF"), rows);
  }
};

TEST_F(StructureUpgrade, KeepsEveryRowThroughWidenedAddedAndRemovedColumnsAndSettlesAtOnce) {
  const ReleaseStructures release = sample_release();
  ship(release);
  install_old_clientes();
  install_current(release, "ARTICULOS.DBF");
  install_settings(release.settings);
  const auto before = rows_of(data("CLIENTES.DBF"));

  upgrade();

  const std::vector<xbase::Field> fields = fields_of(data("CLIENTES.DBF"));
  const std::vector<ReferenceColumn> reference = release.columns_of("CLIENTES.DBF");
  ASSERT_EQ(fields.size(), reference.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(reference[i].name);
    const auto& f = *std::find_if(fields.begin(), fields.end(), [&](const xbase::Field& x) {
      return x.name == reference[i].name;
    });
    EXPECT_EQ(std::string(1, static_cast<char>(f.type)), reference[i].type);
    EXPECT_EQ(f.width, reference[i].width);
    EXPECT_EQ(f.decimals, reference[i].decimals);
  }
  const auto codigo = std::find_if(fields.begin(), fields.end(),
                                   [](const xbase::Field& x) { return x.name == "CODIGO"; });
  EXPECT_EQ(codigo->autoinc_step, 1);

  const auto after = rows_of(data("CLIENTES.DBF"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t r = 0; r < after.size(); ++r) {
    for (const char* name : {"CODIGO", "SALDO", "ACTIVO", "NOTAS"}) {
      EXPECT_EQ(after[r].values.at(name), before[r].values.at(name)) << name << " row " << r;
    }
    EXPECT_EQ(velmora::text::trim(after[r].values.at("NOMBRE").text()),
              velmora::text::trim(before[r].values.at("NOMBRE").text()));
    EXPECT_FALSE(after[r].values.contains("OBSOLETO"));
  }
  EXPECT_EQ(log("actualizacion_err.txt"), "");
  EXPECT_EQ(log("actualizacion_err2.txt"), "");

  const auto settled = data_files();
  upgrade();
  EXPECT_EQ(changed(settled, data_files()), std::vector<std::string>{});
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(StructureUpgrade, NewInstallationCreatesEveryListedTableButTheSpecialFiles) {
  const ReleaseStructures release = sample_release();
  ship(release);

  engine().crear_tablas_nueva_instalacion(kDataFolder, kDownloadFolder, false);

  for (const char* table : {"CLIENTES.DBF", "ARTICULOS.DBF", "PARAMETROS.DBF"}) {
    EXPECT_TRUE(files().file_exists(data(table))) << table;
  }
  EXPECT_FALSE(files().file_exists(data("FUNCIONES.DBF")));
  // Columns that number themselves do so only from the next upgrade on.
  EXPECT_EQ(fields_of(data("CLIENTES.DBF"))[0].autoinc_step, 0);
  const auto settings = rows_of(data("PARAMETROS.DBF"));
  ASSERT_EQ(settings.size(), release.settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const SettingRow& expected = release.settings[i];
    EXPECT_EQ(velmora::text::trim(settings[i].values.at("NOMBRE").text()), expected.name);
    EXPECT_EQ(settings[i].values.at("TIPO").text(), expected.type);
    const Value& stored = settings[i].values.at(expected.type);
    if (expected.type == "C") {
      EXPECT_EQ(velmora::text::trim(stored.text()), expected.value.text());
    } else {
      EXPECT_EQ(stored, expected.value) << expected.name;
    }
  }
  EXPECT_EQ(log("actualizacion_err.txt"), "");

  upgrade();
  EXPECT_EQ(fields_of(data("CLIENTES.DBF"))[0].autoinc_step, 1);
}

TEST_F(StructureUpgrade, UnlistedSpecialAndColumnlessTablesAreLeftAlone) {
  ReleaseStructures release = sample_release();
  release.tables.push_back("SINCAMPOS.DBF");
  ship(release);
  for (const char* table : {"CLIENTES.DBF", "ARTICULOS.DBF"}) install_current(release, table);
  install_settings(release.settings);
  const std::vector<FieldSpec> own{col("A", FieldType::character, 3),
                                   col("B", FieldType::numeric, 5)};
  for (const char* table : {"VENTAS.DBF", "FUNCIONES.DBF", "SINCAMPOS.DBF"}) {
    write_table(files(), data(table), own, {{{"A", Value("abc")}, {"B", Value(Decimal(42))}}});
  }
  const auto before = data_files();

  upgrade();

  for (const char* table : {"VENTAS.DBF", "FUNCIONES.DBF", "SINCAMPOS.DBF"}) {
    EXPECT_TRUE(data_files().at(table) == before.at(table)) << table;
  }
}

TEST_F(StructureUpgrade, NamesDifferingInCaseOrTrailingBlanksAreTheSameColumn) {
  ship(sample_release());
  install_current(sample_release(), "ARTICULOS.DBF");
  upgrade();
  upgrade();  // the created tables' columns number themselves from the second run on
  const auto settled = data_files();

  ReleaseStructures release = sample_release();
  for (auto& c : release.columns) {
    if (c.table != "ARTICULOS.DBF") continue;
    c.table = "articulos.dbf  ";
    for (char& ch : c.name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  ship(release);
  upgrade();

  EXPECT_EQ(changed(settled, data_files()), std::vector<std::string>{});
}

TEST_F(StructureUpgrade, AutoincrementFollowsTheReferenceBothWays) {
  ReleaseStructures release = sample_release();
  ship(release);
  std::vector<FieldSpec> numbered = release.specs_of("ARTICULOS.DBF");
  numbered[0].autoinc_step = 1;  // ID numbers itself; the reference says it should not
  write_table(files(), data("ARTICULOS.DBF"), numbered, {{{"DESCRIP", Value("uno")}}});
  install_old_clientes();

  upgrade();

  EXPECT_EQ(fields_of(data("ARTICULOS.DBF"))[0].autoinc_step, 0);
  EXPECT_EQ(rows_of(data("ARTICULOS.DBF"))[0].values.at("ID"), Value(1));
  EXPECT_EQ(fields_of(data("CLIENTES.DBF"))[0].autoinc_step, 1);
}

TEST_F(StructureUpgrade, AFailedAlterIsLoggedOnceAndTheOtherColumnsAreStillChanged) {
  ReleaseStructures release = sample_release();
  for (auto& c : release.columns) {
    if (c.table == "CLIENTES.DBF" && c.name == "SALDO") c.type = "X";
  }
  ship(release);
  install_old_clientes();
  install_settings(release.settings);

  upgrade();

  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].code, 64);
  EXPECT_EQ(boxes[0].title, "Atención");
  const std::string path = data("CLIENTES.DBF");
  EXPECT_EQ(log("actualizacion_err2.txt"),
            "FASE 1 DE ACTUALIZAR ESTRUCTURAS - add update fields " + boxes[0].text + "\r\n" +
                path + " SALDO\r\n" + "ALTER TABLE " + path + " ALTER COLUMN SALDO X(12,2)\r\n" +
                "X\r\n12\r\n2\r\n0\r\n");
  const auto fields = fields_of(path);
  const auto nombre = std::find_if(fields.begin(), fields.end(),
                                   [](const xbase::Field& f) { return f.name == "NOMBRE"; });
  EXPECT_EQ(nombre->width, 40);
  EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                          [](const xbase::Field& f) { return f.name == "ALTA"; }));
  EXPECT_EQ(log("actualizacion_err.txt"), "");
}

TEST_F(StructureUpgrade, AMissingSettingsTableIsReportedAndTheTablePhasesStillRun) {
  const ReleaseStructures release = sample_release();
  ship(release);

  upgrade();

  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(log("actualizacion_err.txt"), "FASE 1 DE ACTUALIZAR ESTRUCTURAS - abrir tablas " +
                                              boxes[0].text + "\r\n" + data("PARAMETROS.DBF"));
  EXPECT_TRUE(files().file_exists(data("CLIENTES.DBF")));
  EXPECT_EQ(rows_of(data("PARAMETROS.DBF")).size(), release.settings.size());
}

TEST_F(StructureUpgrade, MissingReferenceTablesChangeNoDataTable) {
  install_old_clientes();
  const auto before = data_files();

  upgrade();

  EXPECT_EQ(changed(before, data_files()), std::vector<std::string>{});
  const std::string errors = log("actualizacion_err.txt");
  EXPECT_EQ(errors.find("FASE 1 DE ACTUALIZAR ESTRUCTURAS - abrir tablas "), 0u);
  for (const char* block : {"FASE 1 DE ACTUALIZAR ESTRUCTURAS - crear tablas ",
                            "FASE 1 DE ACTUALIZAR ESTRUCTURAS - determinar tablas ",
                            "FASE 3 DE ACTUALIZAR ESTRUCTURAS .. PARAMETROS"}) {
    EXPECT_NE(errors.find(block), std::string::npos) << block;
  }
}

TEST_F(StructureUpgrade, ATableNameThatLeavesTheDataFolderIsRefused) {
  ReleaseStructures release = sample_release();
  release.tables.push_back("..\\FUERA.DBF");
  release.columns.push_back({"..\\FUERA.DBF", "A", "C", 5, 0, 0});
  ship(release);

  upgrade();

  EXPECT_FALSE(files().file_exists("C:\\Velmora\\FUERA.DBF"));
  EXPECT_TRUE(files().file_exists(data("CLIENTES.DBF")));
  EXPECT_NE(log("actualizacion_err.txt")
                .find("FASE 1 DE ACTUALIZAR ESTRUCTURAS - crear tablas Nombre de tabla no valido: "
                      "..\\FUERA.DBF\r\nC:\\Velmora\\data\\..\\FUERA.DBF"),
            std::string::npos);
}

// CLIENTES's change is the run's first rewrite: its table, memo and index files are swapped
// in together, and a kill at any point of it leaves the three in step.
TEST_F(StructureUpgrade, AnUpgradeKilledAnywhereLeavesTablesAndIndexesInStepAndOneRunSettles) {
  const ReleaseStructures release = sample_release();
  ship(release);
  const struct {
    const char* point;
    bool changed;  // CLIENTES has its new structure when the run stops
  } cases[] = {
      {"structure.copy", false},     {"structure.built", false},  {"structure.staged", false},
      {"replace.journaled", false},  {"replace.swapping", false}, {"replace.swapping#2", false},
      {"replace.swapping#3", false}, {"replace.swapped", false},  {"replace.committed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    for (const auto& [name, bytes] : data_files()) files().remove_file(data(name));
    for (const char* name : {"actualizacion_err.txt", "actualizacion_err2.txt"})
      if (files().file_exists(std::string(kProgramFolder) + name))
        files().remove_file(std::string(kProgramFolder) + name);
    install_old_clientes();
    {
      velmora::estructuras::tabla_indexada t(run_.session(), data("CLIENTES.DBF"), "PREP", true);
      for (const ReferenceTag& tag : release.tags_of("CLIENTES.DBF")) {
        velmora::estructuras::indice_referencia fila;
        fila.tag = tag.tag;
        fila.key = tag.key;
        fila.filter = tag.filter;
        fila.collate = tag.collate;
        ASSERT_TRUE(t.construir_etiqueta(fila));
      }
    }
    install_current(release, "ARTICULOS.DBF");
    install_settings(release.settings);
    const auto before = rows_of(data("CLIENTES.DBF"));

    ASSERT_EQ(testsupport::stopped_at(c.point, [&] { upgrade(); }), testsupport::kStopped);
    {
      // The index fits the table it lies beside.
      velmora::estructuras::tabla_indexada t(run_.session(), data("CLIENTES.DBF"), "CHECK", true);
      EXPECT_EQ(t.tabla().structure().find("OBSOLETO").has_value(), !c.changed);
      EXPECT_EQ(t.etiquetas().size(), 2u);
    }
    EXPECT_EQ(rows_of(data("CLIENTES.DBF")).size(), before.size());

    upgrade();
    EXPECT_EQ(log("actualizacion_err.txt"), "");
    EXPECT_EQ(log("actualizacion_err2.txt"), "");
    const auto after = rows_of(data("CLIENTES.DBF"));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r) {
      EXPECT_EQ(after[r].values.at("SALDO"), before[r].values.at("SALDO"));
      EXPECT_EQ(after[r].values.at("NOTAS"), before[r].values.at("NOTAS"));
    }
    EXPECT_EQ(fields_of(data("CLIENTES.DBF")).size(), release.columns_of("CLIENTES.DBF").size());
    const auto settled = data_files();
    upgrade();
    EXPECT_EQ(changed(settled, data_files()), std::vector<std::string>{});
    EXPECT_EQ(files().list(kDataFolder, "*~*").size(), 0u);
  }
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

// Several tables of one release, each installed with NOMBRE narrower and SALDO of a type the
// reference changes into one that cannot be made.
class StructureUpgradeOfManyTables : public StructureFixture {
 protected:
  static std::string table(int i) { return "T" + std::to_string(10 + i) + ".DBF"; }
  void install(int tables) {
    ReleaseStructures release;
    for (int i = 0; i < tables; ++i) {
      release.tables.push_back(table(i));
      release.columns.push_back({table(i), "CODIGO", "I", 4, 0, 0});
      release.columns.push_back({table(i), "NOMBRE", "C", 30, 0, 0});
      release.columns.push_back({table(i), "SALDO", "X", 12, 2, 0});
      release.tags.push_back({table(i), "NOMBRE", "UPPER(NOMBRE)", "", "MACHINE"});
      write_table(files(), data(table(i)),
                  {col("CODIGO", FieldType::integer), col("NOMBRE", FieldType::character, 10),
                   col("SALDO", FieldType::numeric, 12, 2)},
                  {{{"CODIGO", Value(i)}, {"NOMBRE", Value("fila " + std::to_string(i))}}});
    }
    ship(release);
    write_settings(files(), data("PARAMETROS.DBF"), {});
  }
  int nombre_width(int i) {
    for (const xbase::Field& f : fields_of(data(table(i))))
      if (f.name == "NOMBRE") return f.width;
    return 0;
  }
};

TEST_F(StructureUpgradeOfManyTables, FailedAltersAreReportedInTableOrder) {
  constexpr int tables = 40;  // more than one batch
  install(tables);

  upgrade();

  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), static_cast<std::size_t>(tables));
  std::string expected;
  for (int i = 0; i < tables; ++i) {
    const std::string path = data(table(i));
    expected += "FASE 1 DE ACTUALIZAR ESTRUCTURAS - add update fields " + boxes[i].text + "\r\n" +
                path + " SALDO\r\nALTER TABLE " + path + " ALTER COLUMN SALDO X(12,2)\r\n" +
                "X\r\n12\r\n2\r\n0\r\n";
    EXPECT_EQ(nombre_width(i), 30) << table(i);
  }
  EXPECT_EQ(log("actualizacion_err2.txt"), expected);
  EXPECT_EQ(log("actualizacion_err.txt"), "");
}

TEST_F(StructureUpgradeOfManyTables, AHeldTableEndsTheColumnPhaseAfterTheTablesBeforeIt) {
  install(8);
  Holder holder(files(), data(table(4)));
  ASSERT_TRUE(holder.held());

  upgrade();

  for (int i = 0; i < 8; ++i) EXPECT_EQ(nombre_width(i), i < 4 ? 30 : 10) << table(i);
  // The failed alters of the tables before the held one, and nothing of the ones after it.
  const std::string altered = log("actualizacion_err2.txt");
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(altered.find(data(table(i)) + " SALDO") != std::string::npos, i < 4) << table(i);
  const std::string errors = log("actualizacion_err.txt");
  const std::size_t phase = errors.find("FASE 1 DE ACTUALIZAR ESTRUCTURAS - add update fields ");
  ASSERT_NE(phase, std::string::npos);
  EXPECT_NE(errors.find("USE " + data(table(4)) + " EXCLUSIVE", phase), std::string::npos);
}

}  // namespace
}  // namespace testsupport
