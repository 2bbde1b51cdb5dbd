// The repair: what it reports for each table that TABLAS lists, and the outside repair program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "clases/structure_fixture.h"

namespace testsupport {
namespace {

using xbase::Value;

TestHostOptions with_repair_program(const TempDir& tools) {
  TestHostOptions options;
  options.extra_toml = "[tools]\ntable_repair = \"" + tools.path() + "/repair.sh\"\n";
  return options;
}

// The folder of the repair program, made before the host whose settings name it.
struct RepairTools {
  TempDir tools_{"velmora-tools"};
};

// RepairTools must stay ahead of StructureFixture in the base list. Bases are constructed in that
// order, so tools_ already has its path when with_repair_program reads it; an ordinary member of
// this class would be constructed after the fixture, too late for the host's settings.
class StructureRepair : private RepairTools, public StructureFixture {
 protected:
  // Lists one good table, one that has no file and one damaged, in that order. The position in the
  // list gives the percentages the tests expect: 1 of 3 is 33, 2 of 3 is 67 and 3 of 3 is 100.
  StructureRepair() : StructureFixture(with_repair_program(tools_)) {
    ReleaseStructures release;
    release.tables = {"BUENA.DBF", "FALTA.DBF", "ROTA.DBF"};
    write_structures(files(), kProgramFolder, release);
    write_table(files(), data("BUENA.DBF"), sample_release().specs_of("ARTICULOS.DBF"),
                {{{"DESCRIP", Value("uno")}}});
    // Read before ROTA.DBF is written, because damaged() works on this copy.
    good_ = files().read_file(data("BUENA.DBF"));
    files().write_file(data("ROTA.DBF"), damaged());
  }

  // A table header that promises more rows than the file holds.
  std::string damaged() const {
    std::string bytes = good_;
    // The record count of a DBF header starts at byte 4, low byte first. Two bytes of 0x7f make it
    // 32639, while the file holds a single row.
    bytes[4] = '\x7f';
    bytes[5] = '\x7f';
    return bytes.substr(0, bytes.size() - 1);
  }

  // The repair program records its arguments and, when told to, puts a good table in place.
  void install_repair_program(bool repairs) {
    const std::string script = tools_.path() + "/repair.sh";
    const std::string good = test_host_.native(data("BUENA.DBF"));
    // Each argument is written in brackets and each run ends with a line break. An empty argument
    // therefore still shows, as [], and the number of lines is the number of runs.
    std::string text = "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> \"" + tools_.path() +
                       "/calls\"; done\necho >> \"" + tools_.path() + "/calls\"\n";
    // The first argument is the table to repair, so the script overwrites it with the good table
    // and the next attempt to open it succeeds.
    if (repairs) text += "cp \"" + good + "\" \"$1\"\n";
    FILE* out = std::fopen(script.c_str(), "w");
    std::fputs(text.c_str(), out);
    std::fclose(out);
    ::chmod(script.c_str(), 0700);
  }

  std::string calls() const {
    FILE* in = std::fopen((tools_.path() + "/calls").c_str(), "r");
    // The file exists only after the program has run, so no file means no calls.
    if (!in) return {};
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, in)) text.append(buffer, n);
    std::fclose(in);
    return text;
  }

  struct Report {
    std::string message;
    double percentage;
  };
  bool repair(bool no_reindex = false) {
    return engine().reparar_tablas(
        kDataFolder,
        [&](const std::string& message, double percentage) {
          // Reports pile up over the life of the test, so a second repair in the same test would
          // add to the first one's messages.
          reports_.push_back({message, percentage});
        },
        no_reindex);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : reports_) out.push_back(r.message);
    return out;
  }

  std::string good_;
  std::vector<Report> reports_;
};

TEST_F(StructureRepair, ReportsEachTableAndRunsTheRepairProgramOnADamagedOne) {
  install_repair_program(true);

  EXPECT_TRUE(repair());

  const std::string buena = data("BUENA.DBF"), falta = data("FALTA.DBF"), rota = data("ROTA.DBF");
  // FALTA.DBF has no file: it is announced, gets no further message and does not fail the repair.
  // ROTA.DBF is opened again after the program has run and then goes through the same steps as a
  // good table.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Examinando la tabla  : " + buena + " 33 % completado",
                            "La tabla  " + buena + " se abrio correctamente 33 % completado",
                            "Indexando tabla  " + buena + " 33 % completado",
                            "Examinando la tabla  : " + falta + " 67 % completado",
                            "Examinando la tabla  : " + rota + " 100 % completado",
                            "Reparando tabla " + rota + "  100 % completado",
                            "La tabla  " + rota + " se abrio correctamente 100 % completado",
                            "Indexando tabla  " + rota + " 100 % completado",
                        }));
  // The callback receives the exact percentage; only the message text is rounded, to 33 here.
  EXPECT_DOUBLE_EQ(reports_.front().percentage, 100.0 / 3);
  EXPECT_DOUBLE_EQ(reports_.back().percentage, 100.0);
  // One line means one run, which was enough. The path arrives in its native form.
  EXPECT_EQ(calls(), "[" + test_host_.native(rota) + "][3][][64][true][true]\n");
  EXPECT_EQ(run_.session().default_folder(), kProgramFolder);
}

TEST_F(StructureRepair, ATableThatStaysDamagedIsTriedThreeTimesAndFailsTheRepair) {
  install_repair_program(false);

  EXPECT_FALSE(repair(true));

  const std::string rota = data("ROTA.DBF");
  const std::vector<std::string> all = messages();
  // Two messages for BUENA.DBF, which is not indexed here, one for FALTA.DBF and four for
  // ROTA.DBF: the announcement and three attempts.
  ASSERT_EQ(all.size(), 7u);
  const std::vector<std::string> tail(all.end() - 4, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Examinando la tabla  : " + rota + " 100 % completado",
                                            "Reparando tabla " + rota + "  100 % completado",
                                            "Reparando tabla " + rota + "  100 % completado",
                                            "Reparando tabla " + rota + "  100 % completado"}));
  const std::string ran = calls();
  EXPECT_EQ(std::count(ran.begin(), ran.end(), '\n'), 3);
  // Without re-indexing, a good table only opens.
  EXPECT_EQ(messages()[1],
            "La tabla  " + data("BUENA.DBF") + " se abrio correctamente 33 % completado");
  EXPECT_EQ(all[2], "Examinando la tabla  : " + data("FALTA.DBF") + " 67 % completado");
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

// A table whose compound index no longer matches it: a row added while the index was away.
class StructureIndexMismatch : public StructureFixture {
 protected:
  // Builds the mismatch in three steps: a table with one row, a tag built over that row, then a
  // second row added through a plain table. The tag knows "uno" but not "dos".
  StructureIndexMismatch() {
    release_.tables = {"INDICE.DBF"};
    release_.columns = {{"INDICE.DBF", "NOMBRE", "C", 20, 0, 0}};
    release_.tags = {{"INDICE.DBF", "NOMBRE", "UPPER(NOMBRE)", "", "SPANISH"}};
    write_structures(files(), kProgramFolder, release_);
    write_table(files(), data("INDICE.DBF"), release_.specs_of("INDICE.DBF"),
                {{{"NOMBRE", Value("uno")}}});
    {
      // The enclosing block ends this object's life before the table is opened again below in
      // exclusive mode.
      velmora::estructuras::tabla_indexada t(run_.session(), data("INDICE.DBF"), "T", true);
      velmora::estructuras::indice_referencia tag;
      tag.tag = "NOMBRE";
      tag.key = "UPPER(NOMBRE)";
      tag.collate = "SPANISH";
      EXPECT_TRUE(t.construir_etiqueta(tag));
    }
    const xbase::Environment env;
    xbase::Table plain =
        xbase::Table::open(files(), data("INDICE.DBF"), xbase::OpenMode::exclusive, env);
    plain.append({{"NOMBRE", Value("dos")}});
    plain.close();
  }

  // An open that throws counts as false, so this one check covers both an index that does not fit
  // its table and a wrong set of tags.
  bool opens_with_its_tag() {
    try {
      velmora::estructuras::tabla_indexada t(run_.session(), data("INDICE.DBF"), "T", true);
      const auto tags = t.etiquetas();
      return tags.size() == 1 && tags[0].nombre == "NOMBRE";
    } catch (const std::exception&) {
      return false;
    }
  }

  ReleaseStructures release_;
};

// This fixture names no repair program, and each of the three tries ends in the same message. The
// only listed table is also the last, hence 100 % from the start.
TEST_F(StructureIndexMismatch, TheRepairReportsError114OnEachTry) {
  std::vector<std::string> messages;
  EXPECT_FALSE(engine().reparar_tablas(
      kDataFolder, [&](const std::string& m, double) { messages.push_back(m); }, false));

  const std::string path = data("INDICE.DBF");
  const std::string damaged = "Tabla " + path + " esta dañada error 114 100 % completado";
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Examinando la tabla  : " + path + " 100 % completado",
                                      damaged, damaged, damaged}));
}

TEST_F(StructureIndexMismatch, RecreatingTheIndexBuildsTheListedTagsAfresh) {
  // Shows that the index really is unusable at first; without this the check after the call would
  // prove nothing.
  ASSERT_FALSE(opens_with_its_tag());

  engine().recrear_indice(data("INDICE.DBF"), kDataFolder);

  EXPECT_TRUE(opens_with_its_tag());
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(StructureIndexMismatch, ReindexBuildsAStaleIndexAgain) {
  EXPECT_TRUE(engine().reindexar_tablas(kDataFolder));
  EXPECT_TRUE(opens_with_its_tag());
}

TEST_F(StructureIndexMismatch, ATableThatDoesNotOpenKeepsItsIndex) {
  // Taken before the table is held, so the comparison at the end covers the table, its index and
  // anything the failed call might have left behind.
  const auto before = data_files();
  const xbase::Environment env;
  xbase::Table holder =
      xbase::Table::open(files(), data("INDICE.DBF"), xbase::OpenMode::exclusive, env);

  // The exclusive hold makes the engine's own open fail. The call must throw before it touches the
  // old index, or the table would be left without one.
  EXPECT_ANY_THROW(engine().recrear_indice(data("INDICE.DBF"), kDataFolder));

  EXPECT_EQ(changed(before, data_files()), std::vector<std::string>{});
}

}  // namespace
}  // namespace testsupport
