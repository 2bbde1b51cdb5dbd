// A table's rewrite (structure change, pack, zap) and its index reach the disk together: the
// new index is built over the new rows before anything is swapped in, a change whose index
// cannot be built changes nothing, and a kill anywhere leaves both old or both new.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures/stopped_at.h"
#include "index_fixture.h"
#include "xbase/error.h"
#include "xbase/structure_change.h"

namespace xbase::testing_index {
namespace {

constexpr const char* kTable = "C:\\datos\\socios.dbf";
constexpr const char* kIndex = "C:\\datos\\socios.cdx";
constexpr const char* kMemo = "C:\\datos\\socios.fpt";

class IndexRewrite : public ::testing::Test, public IndexFixture {
 protected:
  // CODIGO holds "AB1", "AB2", ... under a candidate tag; NOMBRE has a tag of its own.
  void make(int rows) {
    Table table = create("socios.dbf", {{"CODIGO", FieldType::character, 10},
                                        {"NOMBRE", FieldType::character, 20},
                                        {"OBS", FieldType::memo},
                                        {"VIEJO", FieldType::character, 4}});
    for (int i = 1; i <= rows; ++i)
      table.append({{"CODIGO", Value("AB" + std::to_string(i))},
                    {"NOMBRE", Value("socio " + std::to_string((i * 7) % rows))},
                    {"OBS", Value(std::string(static_cast<std::size_t>(i), 'o'))},
                    {"VIEJO", Value("v")}});
    auto index = TableIndex::attach(table);
    index->create_tag(table, {"CODIGO", "CODIGO", "", false, cdx::TagType::candidate, "MACHINE"});
    index->create_tag(table,
                      {"NOMBRE", "UPPER(NOMBRE)", "", false, cdx::TagType::regular, "SPANISH"});
  }
  std::vector<std::string> files_now() {
    std::vector<std::string> out;
    for (const char* path : {kTable, kIndex, kMemo}) out.push_back(files().read_file(path));
    return out;
  }
  // Opens the table with its index, refusing one that does not fit it, and tells the tags
  // and the table's rows in the NOMBRE order.
  std::string reopened() {
    Table table = open("socios.dbf");
    auto index = TableIndex::attach(table);
    std::string out;
    for (const TagDescription& tag : index->tags()) out += tag.name + "=" + tag.key + ";";
    for (const Field& f : table.structure().fields()) out += f.name + ",";
    index->set_order(table, "NOMBRE");
    for (table.go_top(); !table.eof(); table.skip())
      out +=
          "|" + table.get("CODIGO").text() + table.get("NOMBRE").text() + table.get("OBS").text();
    return out;
  }
  std::size_t leftovers() { return files().list("C:\\datos", "*~*").size(); }
};

TEST_F(IndexRewrite, AChangeWhoseIndexCannotBeBuiltChangesNothing) {
  make(2);
  const auto before = files_now();
  const std::string seen = reopened();
  {
    Table table = open("socios.dbf");
    auto index = TableIndex::attach(table);
    try {
      alter_column(table, "CODIGO", {"CODIGO", FieldType::character, 2});
      ADD_FAILURE() << "the repeated candidate key was taken";
    } catch (const Error& e) {
      EXPECT_EQ(e.condition(), index_condition::not_unique);
    }
    EXPECT_EQ(table.structure()[0].width, 10);
    EXPECT_EQ(index->tags().size(), 2u);
    index->set_order(table, "CODIGO");
    EXPECT_EQ(index->seek(table, Value("AB2")), SeekResult::found);
  }
  EXPECT_EQ(files_now(), before);
  EXPECT_EQ(reopened(), seen);
  EXPECT_EQ(leftovers(), 0u);
}

TEST_F(IndexRewrite, AReindexThatCannotBuildATagKeepsEveryTag) {
  make(3);
  {
    // Written without the index, as another program might: the candidate key now repeats.
    Table plain = Table::open(files(), kTable, OpenMode::exclusive, env());
    plain.go_to(3);
    plain.replace("CODIGO", Value("AB1"));
  }
  const auto before = files_now();
  Table table = open("socios.dbf");
  auto index = TableIndex::attach(table);
  try {
    index->reindex(table);
    ADD_FAILURE() << "the repeated candidate key was taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.condition(), index_condition::not_unique);
  }
  EXPECT_EQ(index->tags().size(), 2u);
  table.close();
  EXPECT_EQ(files_now(), before);
  EXPECT_EQ(leftovers(), 0u);
}

TEST_F(IndexRewrite, PackAndZapBuildTheIndexOverTheNewRows) {
  make(6);
  {
    Table table = open("socios.dbf");
    auto index = TableIndex::attach(table);
    table.go_to(2);
    table.mark_deleted();
    table.pack();
    EXPECT_EQ(table.record_count(), 5u);
    index->set_order(table, "CODIGO");
    EXPECT_EQ(index->seek(table, Value("AB2")), SeekResult::not_found);
    EXPECT_EQ(index->seek(table, Value("AB3")), SeekResult::found);
    EXPECT_EQ(table.recno(), 2u);
  }
  EXPECT_NE(reopened().find("AB3"), std::string::npos);
  {
    Table table = open("socios.dbf");
    auto index = TableIndex::attach(table);
    table.zap();
    EXPECT_EQ(index->tags().size(), 2u);
  }
  EXPECT_EQ(reopened(), "CODIGO=CODIGO;NOMBRE=UPPER(NOMBRE);CODIGO,NOMBRE,OBS,VIEJO,");
  EXPECT_EQ(leftovers(), 0u);
}

// The keys a rewrite takes from its rows as it writes them (every tag read from the record's
// bytes alone) and those read back from the new table (a tag that needs the evaluator) give
// the index that a reindex builds from the table afterwards, byte for byte.
TEST_F(IndexRewrite, TheIndexOfARewriteIsTheOneBuiltFromItsNewRows) {
  const struct {
    const char* label;
    TagSpec extra;
  } cases[] = {
      {"read from the bytes",
       {"ALTA", "STR(NUMERO,6)", "NUMERO > 2", false, cdx::TagType::regular, "MACHINE"}},
      {"through the evaluator",
       {"ALTA", "ALLTRIM(NOMBRE)", "", false, cdx::TagType::unique, "GENERAL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    make(40);
    std::string rewritten;
    {
      Table table = open("socios.dbf");
      add_column(table, {"NUMERO", FieldType::numeric, 5});
      for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
        table.go_to(r);
        table.replace({{"NUMERO", Value(Decimal(static_cast<std::int64_t>(r % 7) - 2))}});
        if (r % 5 == 0) table.mark_deleted();
      }
      auto index = TableIndex::attach(table);
      index->create_tag(table, c.extra);
      // A pack drops the deleted rows and renumbers the rest; the widened column moves the
      // others in every row.
      table.pack();
      alter_column(table, "NOMBRE", {"NOMBRE", FieldType::character, 30});
      table.close();
      rewritten = files().read_file(kIndex);
    }
    {
      Table table = open("socios.dbf");
      TableIndex::attach(table)->reindex(table);
    }
    EXPECT_EQ(files().read_file(kIndex), rewritten);
    EXPECT_NE(reopened().find("NOMBRE=UPPER(NOMBRE)"), std::string::npos);
    EXPECT_EQ(leftovers(), 0u);
  }
}

// Where the caller asks, the originals a change swapped out stay until tidy() or the close,
// and the table works on its new files meanwhile.
TEST_F(IndexRewrite, OriginalsLeftForLaterGoAtTidyOrClose) {
  make(3);
  {
    Table table = open("socios.dbf");
    auto index = TableIndex::attach(table);
    table.defer_tidying(true);
    alter_column(table, "NOMBRE", {"NOMBRE", FieldType::character, 30});
    EXPECT_GT(leftovers(), 0u);
    index->set_order(table, "CODIGO");
    EXPECT_EQ(index->seek(table, Value("AB3")), SeekResult::found);
    table.tidy();
    EXPECT_EQ(leftovers(), 0u);
    // A second change while the first one's originals wait clears them first.
    alter_column(table, "NOMBRE", {"NOMBRE", FieldType::character, 25});
    drop_column(table, "VIEJO");
    EXPECT_GT(leftovers(), 0u);
  }
  EXPECT_EQ(leftovers(), 0u);
  EXPECT_TRUE(reopened().starts_with("CODIGO=CODIGO;NOMBRE=UPPER(NOMBRE);CODIGO,NOMBRE,OBS,|"));
}

#if VELMORA_FAULT_INJECTION
// A structure change of the table, with its index attached, in a child process that stops at
// `point`; returns its exit status.
int change_killed_at(IndexFixture& fixture, const char* point) {
  return testsupport::stopped_at(point, [&] {
    Table table = fixture.open("socios.dbf");
    auto index = TableIndex::attach(table);
    StructureChange change;
    change.alter.push_back({"NOMBRE", {"NOMBRE", FieldType::character, 30}});
    change.drop.push_back("VIEJO");
    table.alter(change);
  });
}

TEST_F(IndexRewrite, AKillAnywhereLeavesTheTableAndItsIndexBothOldOrBothNew) {
  const struct {
    const char* point;
    bool ends_new;
  } cases[] = {
      {"structure.copy", false},     {"structure.built", false},  {"structure.staged", false},
      {"replace.journaled", false},  {"replace.swapping", false}, {"replace.swapping#2", false},
      {"replace.swapping#3", false}, {"replace.swapped", false},  {"replace.committed", true}};
  make(300);
  const std::string old_state = reopened();
  ASSERT_EQ(change_killed_at(*this, "none"), 0);
  const std::string new_state = reopened();
  ASSERT_NE(new_state, old_state);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    make(300);
    ASSERT_EQ(change_killed_at(*this, c.point), testsupport::kStopped);
    EXPECT_EQ(reopened(), c.ends_new ? new_state : old_state);
    EXPECT_EQ(leftovers(), 0u);
  }
}
#endif

}  // namespace
}  // namespace xbase::testing_index
