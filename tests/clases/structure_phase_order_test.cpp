// The column and tag phases work on several tables at once, and still keep the rule of a run
// that takes one table after another: what a failure ends, the tables it leaves alone, the
// message boxes and the log blocks are exactly those of a serial run.
#include <gtest/gtest.h>
#include <sched.h>

#include "clases/structure_fixture.h"
#include "xbase/cdx/table_index.h"

namespace testsupport {
namespace {

using xbase::FieldSpec;
using xbase::FieldType;
using xbase::Value;

FieldSpec col(std::string name, FieldType type, int width = 0, int decimals = 0) {
  return FieldSpec{.name = std::move(name), .type = type, .width = width, .decimals = decimals};
}

std::string table(int i) {
  return "T" + std::to_string(10 + i) + ".DBF";
}

// What an upgrade leaves: the data folder's files, both error logs and the message boxes.
struct Outcome {
  std::map<std::string, std::string> files;
  std::string errors, altered;
  std::vector<std::string> boxes;
  bool operator==(const Outcome&) const = default;
};

class StructurePhaseOrder : public StructureFixture {
 protected:
  // Each table is installed with NOMBRE C(10) under a tag, and the reference widens NOMBRE
  // and turns SALDO into a type that cannot be made; `extra` adds the table's own case.
  void install(int tables, const std::function<void(int, ReleaseStructures&)>& extra) {
    ReleaseStructures release;
    for (int i = 0; i < tables; ++i) {
      release.tables.push_back(table(i));
      release.columns.push_back({table(i), "CODIGO", "C", 10, 0, 0});
      release.columns.push_back({table(i), "NOMBRE", "C", 30, 0, 0});
      release.columns.push_back({table(i), "SALDO", "X", 12, 2, 0});
      release.tags.push_back({table(i), "NOMBRE", "UPPER(NOMBRE)", "", "MACHINE"});
      write_table(files(), data(table(i)),
                  {col("CODIGO", FieldType::character, 10), col("NOMBRE", FieldType::character, 10),
                   col("SALDO", FieldType::numeric, 12, 2)},
                  {{{"CODIGO", Value("AB1")}, {"NOMBRE", Value("fila " + std::to_string(i))}},
                   {{"CODIGO", Value("AB2")}, {"NOMBRE", Value("otra " + std::to_string(i))}}});
      velmora::estructuras::tabla_indexada t(run_.session(), data(table(i)), "PREP", true);
      velmora::estructuras::indice_referencia tag;
      tag.tag = "NOMBRE";
      tag.key = "UPPER(NOMBRE)";
      tag.collate = "MACHINE";
      t.construir_etiqueta(tag);
      extra(i, release);
    }
    ship(release);
    write_settings(files(), data("PARAMETROS.DBF"), {});
  }

  Outcome outcome() {
    Outcome o{data_files(), log("actualizacion_err.txt"), log("actualizacion_err2.txt"), {}};
    for (const auto& box : message_boxes()) o.boxes.push_back(box.title + ": " + box.text);
    return o;
  }

  // The upgrade run with the process bound to one core: one table after another.
  void upgrade_on_one_core() {
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    upgrade();
    ::sched_setaffinity(0, sizeof all, &all);
  }
  int width_of(int i, const std::string& column) {
    for (const xbase::Field& f : fields_of(data(table(i))))
      if (f.name == column) return f.width;
    return 0;
  }
};

TEST_F(StructurePhaseOrder, AColumnThatCannotBeAddedLeavesTheTablesAfterItUntouched) {
  install(8, [](int i, ReleaseStructures& r) {
    if (i != 0) return;
    for (auto& c : r.columns)
      if (c.table == table(i) && c.name == "SALDO") c.type = "N";
    r.columns.push_back({table(i), "NUEVA", "X", 5, 0, 0});
  });
  const auto before = data_files();

  upgrade();

  const std::string path = data(table(0));
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].code, 64);
  EXPECT_EQ(boxes[0].title, "Atención");
  EXPECT_EQ(log("actualizacion_err.txt"), "FASE 1 DE ACTUALIZAR ESTRUCTURAS - add update fields " +
                                              boxes[0].text + "\r\n" + path + "\r\nALTER TABLE " +
                                              path + " ADD COLUMN NUEVA X(5,0)");
  EXPECT_EQ(log("actualizacion_err2.txt"), "");
  // The column phase ended at T10; its tags are still brought in line by the tag phase, which
  // finds them as they are.
  const auto after = data_files();
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(width_of(i, "NOMBRE"), 10) << table(i);
    for (const char* ext : {".DBF", ".cdx"}) {
      const std::string name = "T" + std::to_string(10 + i) + ext;
      EXPECT_TRUE(after.at(name) == before.at(name)) << name;
    }
  }
  EXPECT_EQ(width_of(0, "NOMBRE"), 30);  // changed before the failing column, as serially
}

TEST_F(StructurePhaseOrder, SerialAndParallelRunsLeaveTheSameFilesLogsAndBoxes) {
  // A table of failing cases, over more than one batch of a one-core run.
  install(9, [](int i, ReleaseStructures& r) {
    switch (i) {
      case 1:  // CODIGO narrowed under a candidate tag: its keys would repeat (1884)
        for (auto& c : r.columns)
          if (c.table == table(i) && c.name == "CODIGO") c.width = 2;
        r.tags.push_back({table(i), "CODIGO", "CODIGO", "", "MACHINE", "CANDIDATE"});
        break;
      case 2:  // a tag that cannot be built is skipped without a report
        r.tags.push_back({table(i), "MALA", "NOEXISTE", "", "MACHINE"});
        break;
      case 4:  // a column that cannot be added ends the column phase
        r.columns.push_back({table(i), "NUEVA", "X", 5, 0, 0});
        break;
      case 6:  // a tag the reference no longer lists, dropped by the tag phase
        std::erase_if(r.tags, [&](const ReferenceTag& t) { return t.table == table(i); });
        break;
      default:
        break;
    }
  });
  {
    const xbase::Environment env;
    xbase::Table t = xbase::Table::open(files(), data(table(1)), xbase::OpenMode::exclusive, env);
    xbase::TagSpec spec;
    spec.name = "CODIGO";
    spec.key = "CODIGO";
    spec.type = xbase::cdx::TagType::candidate;
    spec.collation = "MACHINE";
    ASSERT_NO_THROW(xbase::TableIndex::attach(t)->create_tag(t, spec));
  }
  const auto installed = data_files();

  upgrade_on_one_core();
  const Outcome serial = outcome();

  for (const auto& [name, bytes] : data_files())
    if (!installed.contains(name)) files().remove_file(data(name));
  for (const auto& [name, bytes] : installed) files().write_file(data(name), bytes);
  for (const char* name : {"actualizacion_err.txt", "actualizacion_err2.txt"})
    files().remove_file(std::string(kProgramFolder) + name);
  dialogs_.clear();

  upgrade();
  const Outcome parallel = outcome();

  EXPECT_TRUE(parallel.files == serial.files);
  EXPECT_EQ(parallel.errors, serial.errors);
  EXPECT_EQ(parallel.altered, serial.altered);
  EXPECT_EQ(parallel.boxes, serial.boxes);
  // The cases did what they stand for.
  EXPECT_NE(serial.altered.find(data(table(1)) + " CODIGO"), std::string::npos) << serial.altered;
  EXPECT_EQ(width_of(1, "CODIGO"), 10);
  EXPECT_NE(serial.errors.find("ADD COLUMN NUEVA"), std::string::npos);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(width_of(i, "NOMBRE"), i <= 4 ? 30 : 10) << table(i);
}

}  // namespace
}  // namespace testsupport
