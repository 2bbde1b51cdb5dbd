// Tags of DBF tables and cursors: kept current through every kind of write, sought, walked,
// refused when stale and rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "host/codepage.h"
#include "index_fixture.h"
#include "xbase/cdx/indexes.h"
#include "xbase/cdx/key.h"
#include "xbase/error.h"
#include "xbase/session.h"
#include "xbase/structure_change.h"

namespace xbase::testing_index {
namespace {

// Most tests write rows through a table with its index attached, then compare the order a tag
// shows with one worked out from the rows alone. That second order comes from evaluating the tag's
// key and filter on the records and sorting the results in memory, so it owes nothing to the index
// pages. Where a test needs an index that does not fit its table, it closes the table and puts
// other bytes in the index file before opening again. The random rows come from fixed seeds.
const std::vector<FieldSpec> ventas_columns{{"NOMBRE", FieldType::character, 20},
                                            {"CODIGO", FieldType::numeric, 5, 0},
                                            {"FECHA", FieldType::date},
                                            {"TALON", FieldType::character, 3},
                                            {"NUMERO", FieldType::character, 12}};

// Tests pick tags from this list by position ([0] NOMBRE, [3] TALON, [5] CODIGO) and check
// reported tags by the same positions, so a new tag belongs at the end. Between them they cover a
// descending order, a filter that reads the deletion mark, a unique tag, and text, date and number
// keys.
const std::vector<TagSpec> ventas_tags{
    {"NOMBRE", "UPPER(NOMBRE)", "", false, cdx::TagType::regular, "SPANISH"},
    {"CODFEC", "STR(CODIGO,5)+DTOS(FECHA)", "", true, cdx::TagType::regular, "MACHINE"},
    {"VIVOS", "TALON+NUMERO", "!DELETED()", false, cdx::TagType::regular, "MACHINE"},
    {"TALON", "TALON", "", false, cdx::TagType::unique, "GENERAL"},
    {"FECHA", "FECHA", "", false, cdx::TagType::regular, "MACHINE"},
    {"CODIGO", "CODIGO", "", false, cdx::TagType::regular, "MACHINE"}};

// Leaves the collation and type at the defaults of TagSpec, so the index settles the collation
// when the tag is created.
TagSpec simple_tag(std::string name, std::string key, std::string filter = {}) {
  TagSpec spec;
  spec.name = std::move(name);
  spec.key = std::move(key);
  spec.filter = std::move(filter);
  return spec;
}

// Values come from small sets so that keys repeat: NOMBRE has at most 45 spellings, and "Peña1"
// and "peña1" become one key under UPPER. Repeats are what put the record number tie-break and the
// unique tag to work. Days stop at 28, which exists in every month.
std::vector<Assignment> random_row(std::mt19937& rng) {
  static const char* names[] = {"Peña",  "peña",  "Nube", "Ñandú", "Oso",
                                "nácar", "Álamo", "ZETA", ""};
  static const char* talones[] = {"FA", "FB", "NC", "REM"};
  return {{"NOMBRE", Value(std::string(names[rng() % 9]) + std::to_string(rng() % 5))},
          {"CODIGO", Value(Decimal(static_cast<std::int64_t>(rng() % 50)))},
          {"FECHA",
           Value(Date{2026, 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28)})},
          {"TALON", Value(talones[rng() % 4])},
          {"NUMERO", Value(std::to_string(rng() % 1000))}};
}

// What a walk of each tag must show: the visible rows sorted by their key (and record), the
// FOR filter applied, a unique tag keeping the lowest record of each key.
std::vector<std::uint32_t> expected_walk(Table& table, const TagSpec& spec) {
  const Environment& env = table.environment();
  const Expression key = Expression::compile(spec.key, table.structure(), env);
  const auto filter =
      spec.filter.empty()
          ? std::optional<Expression>()
          : std::optional<Expression>(Expression::compile(spec.filter, table.structure(), env));
  // The result is dereferenced at once, so the spec has to carry a collation name that the parser
  // knows.
  const auto collation = *cdx::parse_collation(spec.collation);
  std::vector<std::pair<std::string, std::uint32_t>> rows;
  std::map<std::string, std::uint32_t> first_of_key;
  for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
    const RecordView row = table.read(r);
    // The filter comes before the key is noted, so a row outside it cannot claim a key in a unique
    // tag.
    if (filter && !filter->test(row, env)) continue;
    const expr::Datum d = key.evaluate_datum(row, env);
    std::string bytes;
    switch (d.type) {
      case expr::Type::text:
        // Text keys are built to the width of the key expression, not to the length of this row's
        // value.
        bytes = cdx::text_key(d.text, static_cast<std::size_t>(key.width()), collation);
        break;
      case expr::Type::number:
        bytes = cdx::number_key(d.number);
        break;
      case expr::Type::date:
        bytes = cdx::date_key(d.date);
        break;
      default:
        break;
    }
    // Records are visited in rising order and emplace keeps the first entry, so this holds the
    // lowest record of a key. It must run before the deleted rows are skipped: if records 2 and 5
    // share a key and 2 is deleted, a unique tag shows neither, because 2 still owns the key.
    first_of_key.emplace(bytes, r);
    if (spec.type == cdx::TagType::unique && first_of_key[bytes] != r) continue;
    if (row.deleted() && env.deleted_hidden) continue;
    rows.emplace_back(bytes, r);
  }
  if (spec.type == cdx::TagType::unique) {
    std::erase_if(rows, [&](const auto& p) { return first_of_key[p.first] != p.second; });
  }
  // Pairs compare by key bytes first and record number second, and std::string compares bytes as
  // unsigned, so high bytes come after ASCII.
  std::sort(rows.begin(), rows.end());
  std::vector<std::uint32_t> out;
  for (const auto& p : rows) out.push_back(p.second);
  // Reversing the whole list also turns ties around: records 3 and 6 under one key are expected as
  // 6, 3.
  if (spec.descending) std::reverse(out.begin(), out.end());
  return out;
}

// Walks the table both ways for each tag in ventas_tags, so the index must hold that full set.
// `when` only labels a failure.
void expect_tags_sorted(Table& table, TableIndex& index, const char* when) {
  for (const TagSpec& spec : ventas_tags) {
    index.set_order(table, spec.name);
    const auto expected = expected_walk(table, spec);
    EXPECT_EQ(IndexFixture::walk(table), expected) << spec.name << " " << when;
    EXPECT_EQ(IndexFixture::walk_back(table), expected) << spec.name << " backwards " << when;
  }
  // Back to no order, so the caller's next steps do not run under the last tag checked.
  index.set_order(table, "");
}

class TableIndexTest : public ::testing::Test, public IndexFixture {};

// One table goes through building, 1500 random writes, pack, reindex, further appends and a
// reopen, with the full check in between, so a failure's label tells which stage broke the order.
TEST_F(TableIndexTest, TagsStaySortedThroughMixedWritesPackAndReopen) {
  std::mt19937 rng(2027);
  {
    Table table = create("ventas.dbf", ventas_columns);
    for (int i = 0; i < 150; ++i) table.append(random_row(rng));
    auto index = TableIndex::attach(table);
    for (const TagSpec& spec : ventas_tags) index->create_tag(table, spec);
    expect_tags_sorted(table, *index, "after building");

    for (int step = 0; step < 1500; ++step) {
      const auto r = 1 + static_cast<std::uint32_t>(rng() % table.record_count());
      switch (rng() % 5) {
        case 0:
          table.append(random_row(rng));
          break;
        case 1:
          table.go_to(r);
          table.replace(random_row(rng));
          break;
        case 2:
          table.go_to(r);
          // One fixed name for many rows builds a long run of equal keys that differ by record
          // number alone, while the tags on other columns keep their keys.
          table.replace("NOMBRE", Value("Ñu"));
          break;
        case 3:
          table.go_to(r);
          // Marking and recalling change no column, yet they move the row out of and into VIVOS,
          // whose filter reads the mark.
          table.mark_deleted();
          break;
        case 4:
          table.go_to(r);
          table.recall();
          break;
      }
    }
    expect_tags_sorted(table, *index, "after mixed writes");
    table.pack();
    expect_tags_sorted(table, *index, "after pack");
    index->reindex(table);
    expect_tags_sorted(table, *index, "after reindex");
    // Appending after the reindex shows that the rebuilt tags still take new keys, and the reopen
    // below finds them on disk.
    for (int i = 0; i < 50; ++i) table.append(random_row(rng));
    table.close();
  }
  Table table = open("ventas.dbf");
  auto index = TableIndex::attach(table);
  ASSERT_EQ(index->tags().size(), ventas_tags.size());
  expect_tags_sorted(table, *index, "after reopening");
  // Takes effect on the table already open. VIVOS goes on leaving deleted rows out, since that is
  // its own filter and not the environment's setting.
  env().deleted_hidden = false;
  expect_tags_sorted(table, *index, "with deleted rows shown");

  table.zap();
  index->set_order(table, "NOMBRE");
  EXPECT_TRUE(walk(table).empty());
}

TEST_F(TableIndexTest, TagsReportWhatTheyWereBuiltWith) {
  Table table = create("ventas.dbf", ventas_columns);
  auto index = TableIndex::attach(table);
  for (const TagSpec& spec : ventas_tags) index->create_tag(table, spec);
  const auto tags = index->tags();
  ASSERT_EQ(tags.size(), ventas_tags.size());
  EXPECT_EQ(tags[1].name, "CODFEC");
  EXPECT_EQ(tags[1].key, "STR(CODIGO,5)+DTOS(FECHA)");
  EXPECT_EQ(tags[1].order, "DESCENDING");
  EXPECT_EQ(tags[2].filter, "!DELETED()");
  EXPECT_EQ(tags[3].type, "UNIQUE");
  EXPECT_EQ(tags[0].collation, "SPANISH");
  index->create_tag(table, simple_tag("SINCOLL", "NOMBRE"));  // takes the environment's
  EXPECT_EQ(index->tags().back().collation, "SPANISH");

  // Given in lower case although the tag is CODFEC: tag names match without regard to case. A
  // second delete of the same tag throws.
  index->delete_tag(table, "codfec");
  EXPECT_FALSE(index->has_tag("CODFEC"));
  EXPECT_THROW(index->delete_tag(table, "CODFEC"), Error);
  // With its last tags gone the index file goes too, and the table no longer reports a structural
  // index; both are checked below.
  index->delete_all_tags(table);
  EXPECT_FALSE(files().file_exists("C:\\datos\\ventas.cdx"));
  EXPECT_FALSE(table.has_structural_index());
}

TEST_F(TableIndexTest, DroppingAColumnDropsTheTagsThatNameIt) {
  Table table = create("ventas.dbf", ventas_columns);
  std::mt19937 rng(21);
  for (int i = 0; i < 30; ++i) table.append(random_row(rng));
  auto index = TableIndex::attach(table);
  for (const TagSpec& spec : ventas_tags) index->create_tag(table, spec);
  drop_column(table, "FECHA");
  std::vector<std::string> names;
  for (const auto& tag : index->tags()) names.push_back(tag.name);
  // FECHA goes as the tag's own key and CODFEC because its key holds DTOS(FECHA); the others keep
  // their relative order.
  EXPECT_EQ(names, (std::vector<std::string>{"NOMBRE", "VIVOS", "TALON", "CODIGO"}));
  index->set_order(table, "NOMBRE");
  EXPECT_EQ(walk(table), expected_walk(table, ventas_tags[0]));
}

TEST_F(TableIndexTest, MissingFieldOrFunctionIsConditionTwelve) {
  Table table = create("ventas.dbf", ventas_columns);
  auto index = TableIndex::attach(table);
  // An unknown field and an unknown function end in the same condition, and so does an unknown
  // field in the filter further down.
  for (const char* key : {"UPPER(FALTANTE)", "NOEXISTE(NOMBRE)"}) {
    try {
      index->create_tag(table, simple_tag("MALO", key));
      ADD_FAILURE() << key;
    } catch (const Error& e) {
      EXPECT_EQ(e.condition(), condition::variable_not_found);
    }
  }
  try {
    index->create_tag(table, simple_tag("MALO", "NOMBRE", "FALTANTE > 1"));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.condition(), condition::variable_not_found);
  }
  // None of the three refused tags may stay behind in the index.
  EXPECT_TRUE(index->tags().empty());
}

TEST_F(TableIndexTest, OpeningWithATagOnAMissingFieldIsConditionTwelve) {
  {
    Table table = create("ventas.dbf", ventas_columns);
    TableIndex::attach(table)->create_tag(table, ventas_tags[3]);  // on TALON
    table.close();
  }
  // The bytes are kept in memory because ventas.dbf is created afresh below; they are written back
  // once the new table is closed.
  const std::string cdx = files().read_file("C:\\datos\\ventas.cdx");
  {
    // The same table without TALON, and the old index file beside it.
    Table table = create("ventas.dbf", {{"NOMBRE", FieldType::character, 20}});
    // Marks the new table as having an index, though no tag was made for it, so that opening it
    // goes with the old file put beside it.
    table.set_structural_index(true);
    table.close();
  }
  files().write_file("C:\\datos\\ventas.cdx", cdx);
  Table table = open("ventas.dbf");
  try {
    TableIndex::attach(table);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.condition(), condition::variable_not_found);
  }
}

TEST_F(TableIndexTest, StaleIndexIsRefusedAndRebuiltByReindex) {
  std::mt19937 rng(5);
  std::string old_cdx;
  {
    Table table = create("ventas.dbf", ventas_columns);
    for (int i = 0; i < 40; ++i) table.append(random_row(rng));
    auto index = TableIndex::attach(table);
    for (const TagSpec& spec : ventas_tags) index->create_tag(table, spec);
    // Taken at 40 rows. The table then grows to 65, so putting this copy back leaves 25 rows
    // without keys.
    old_cdx = files().read_file("C:\\datos\\ventas.cdx");
    for (int i = 0; i < 25; ++i) table.append(random_row(rng));
    table.close();
  }
  files().write_file("C:\\datos\\ventas.cdx", old_cdx);
  {
    // The inner block ends this exclusive open before the table is opened again below.
    Table table = open("ventas.dbf");
    try {
      TableIndex::attach(table);
      ADD_FAILURE() << "a stale index was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.condition(), condition::index_mismatch);
    }
  }
  Table table = open("ventas.dbf");
  // The same stale file is taken when the caller asks for a rebuild: the tag definitions are still
  // read from it, and the keys come from the rows.
  auto index = TableIndex::attach(table, OnMismatch::rebuild);
  ASSERT_EQ(index->tags().size(), ventas_tags.size());
  expect_tags_sorted(table, *index, "after the rebuild");
  table.close();
  Table again = open("ventas.dbf");
  // An attach without the rebuild option now succeeds, so the repair reached the file and not just
  // the first handle.
  EXPECT_NO_THROW(TableIndex::attach(again));
}

TEST_F(TableIndexTest, SessionsOpenTheIndexAndReindexRepairsAStaleOne) {
  Indexes indexes;
  Session session(files(), env());
  // Comes before any table is opened, so that the session's tables get their index through
  // `indexes`.
  indexes.serve(session);
  session.set_default_folder("C:\\datos");
  std::string old_cdx;
  {
    Table& table = session.create_table("ventas", ventas_columns);
    std::mt19937 rng(3);
    for (int i = 0; i < 20; ++i) table.append(random_row(rng));
    indexes.of(table).create_tag(table, ventas_tags[0]);
    old_cdx = files().read_file("C:\\datos\\ventas.cdx");
    // One row more than the saved copy knows: 20 keys against 21 rows.
    table.append(random_row(rng));
    session.close("ventas");
  }
  Table& reopened = session.use("ventas");
  EXPECT_EQ(indexes.of(reopened).tags().size(), 1u);
  session.close("ventas");

  files().write_file("C:\\datos\\ventas.cdx", old_cdx);
  try {
    session.use("ventas");
    ADD_FAILURE() << "a stale index was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.condition(), condition::index_mismatch);
  }
  // The refused open must not leave the alias in use, or the second use() below would not start
  // afresh.
  EXPECT_FALSE(session.used("ventas"));
  // Switched on for a single use() and off again, so later opens through this object refuse a
  // stale index as before.
  indexes.set_rebuild_stale(true);
  Table& repaired = session.use("ventas");
  indexes.set_rebuild_stale(false);
  TableIndex& index = indexes.of(repaired);
  index.set_order(repaired, "NOMBRE");
  EXPECT_EQ(walk(repaired), expected_walk(repaired, ventas_tags[0]));
  EXPECT_EQ(walk(repaired).size(), 21u);
}

TEST_F(TableIndexTest, TwoSharedOpensSeeEachOthersKeys) {
  {
    Table table = create("ventas.dbf", ventas_columns);
    TableIndex::attach(table)->create_tag(table, ventas_tags[0]);
    table.close();
  }
  env().exclusive = false;
  Table a = Table::open(files(), "C:\\datos\\ventas.dbf", OpenMode::shared, env());
  Table b = Table::open(files(), "C:\\datos\\ventas.dbf", OpenMode::shared, env());
  auto index_a = TableIndex::attach(a);
  auto index_b = TableIndex::attach(b);
  index_a->set_order(a, "NOMBRE");
  index_b->set_order(b, "NOMBRE");
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    // The handles take turns, a on odd i and b on even, so each insert has to start from pages the
    // other one last changed.
    Table& writer = i % 2 ? a : b;
    writer.append(random_row(rng));
    if (i % 5 == 0) {
      writer.go_to(1 + static_cast<std::uint32_t>(rng() % writer.record_count()));
      writer.replace("NOMBRE", Value(i % 3 ? "Zorro" : "Abeja"));
    }
  }
  // Worked out through a alone, yet it must count 200 rows, half of them appended by b.
  const auto expected = expected_walk(a, ventas_tags[0]);
  EXPECT_EQ(expected.size(), 200u);
  EXPECT_EQ(walk(a), expected);
  EXPECT_EQ(walk(b), expected);
  EXPECT_EQ(index_b->seek(b, Value("ABEJA")), SeekResult::found);
}

TEST_F(TableIndexTest, ProcessesWritingAtOnceKeepTheTagsSorted) {
  {
    Table table = create("ventas.dbf", ventas_columns);
    auto index = TableIndex::attach(table);
    for (const TagSpec& spec : ventas_tags) index->create_tag(table, spec);
    table.close();
  }
  env().exclusive = false;
  // Every writer opens first and then all write at once (opening during another's append is
  // the table layer's concern, not the index's).
  int ready[2], go[2];
  // Children write a byte to `ready` once their table is open, then block on `go` until the parent
  // releases them together.
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int child = 0; child < 3; ++child) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // No table is open at the fork, so a child shares no file handle of the engine with its
    // siblings. It leaves through _exit in every case, which keeps it from running the parent's
    // remaining tests and the fixture's destructors.
    if (pid == 0) {
      int status = 0;
      // Tells in the message where a child failed: -1 is before the writing began, 0 to 59 a
      // write, 60 the close.
      int step = -1;
      try {
        Table table = Table::open(files(), "C:\\datos\\ventas.dbf", OpenMode::shared, env());
        TableIndex::attach(table);
        char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
        std::mt19937 rng(100 + child);
        for (step = 0; step < 60; ++step) {
          table.append(random_row(rng));
          // Rewrites the row just appended, where the table still stands, so it adds no record.
          // This happens on 15 of the 60 steps.
          if (step % 4 == 0) table.replace(random_row(rng));
        }
        table.close();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child %d at step %d: %s\n", child, step, e.what());
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  ::close(ready[1]);  // a child that dies before it is ready ends the wait
  ::close(go[0]);
  // One read may return one, two or three of the children's bytes, so bytes are counted and not
  // reads.
  for (std::size_t opened = 0; opened < children.size();) {
    char bytes[3];
    const ssize_t n = ::read(ready[0], bytes, sizeof bytes);
    if (n <= 0) break;
    opened += static_cast<std::size_t>(n);
  }
  // One byte for each of the three children; a child reads exactly one, so none can take another's
  // release.
  EXPECT_EQ(::write(go[1], "ggg", 3), 3);
  ::close(ready[0]);
  ::close(go[1]);
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Status 1 is an exception in the child and 2 a failed pipe; a child ended by a signal fails
    // WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Table table = Table::open(files(), "C:\\datos\\ventas.dbf", OpenMode::shared, env());
  auto index = TableIndex::attach(table);
  // Three children append 60 rows apiece; a lower count would mean that one append overwrote
  // another.
  EXPECT_EQ(table.record_count(), 180u);
  expect_tags_sorted(table, *index, "after three writers");
}

TEST_F(TableIndexTest, DamagedNodeIsConditionOneHundredFourteen) {
  {
    Table table = create("ventas.dbf", ventas_columns);
    std::mt19937 rng(9);
    for (int i = 0; i < 30; ++i) table.append(random_row(rng));
    auto index = TableIndex::attach(table);
    index->create_tag(table, ventas_tags[0]);
    table.close();
  }
  std::string bytes = files().read_file("C:\\datos\\ventas.cdx");
  // The tag's root leaf follows its header: claim more keys than the page can hold.
  bytes[bytes.size() - 512 + 2] = static_cast<char>(0xFF);
  // With the byte before it this reads, low byte first, as 0x7FFF: 32767 keys in a page of 512
  // bytes. The offsets count from the end of the file, so the test relies on the single tag's leaf
  // being the last page.
  bytes[bytes.size() - 512 + 3] = static_cast<char>(0x7F);
  files().write_file("C:\\datos\\ventas.cdx", bytes);
  Table table = open("ventas.dbf");
  try {
    TableIndex::attach(table);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.condition(), condition::index_mismatch);
  }
}

TEST_F(TableIndexTest, DeletedIndexFileOpensWithout) {
  {
    Table table = create("ventas.dbf", ventas_columns);
    TableIndex::attach(table)->create_tag(table, ventas_tags[0]);
    table.close();
  }
  // Removes the file behind a closed table. Opening must then give an index without tags, not an
  // error, and a new tag must take in the row written meanwhile.
  files().remove_file("C:\\datos\\ventas.cdx");
  Table table = open("ventas.dbf");
  auto index = TableIndex::attach(table);
  EXPECT_TRUE(index->tags().empty());
  table.append(random_row(*std::make_unique<std::mt19937>(1)));
  index->create_tag(table, ventas_tags[0]);
  EXPECT_EQ(walk(table).size(), 1u);
}

TEST_F(TableIndexTest, SeekExactPrefixNearAndDescending) {
  Table table = create("ventas.dbf", ventas_columns);
  // Record numbers follow this list: Pérez 1, PEREYRA 2, Paz 3, Ñandú 4, Nube 5, Oso 6. The
  // expectations below are given in these numbers.
  for (const char* name : {"Pérez", "PEREYRA", "Paz", "Ñandú", "Nube", "Oso"})
    table.append(
        {{"NOMBRE", Value(name)}, {"CODIGO", Value(Decimal(std::string_view(name).size()))}});
  auto index = TableIndex::attach(table);
  index->create_tag(table, ventas_tags[0]);  // UPPER(NOMBRE), SPANISH
  index->create_tag(table, ventas_tags[5]);  // CODIGO
  index->set_order(table, "NOMBRE");

  EXPECT_EQ(walk(table),
            (std::vector<std::uint32_t>{5, 4, 6, 3, 2, 1}));  // Nube Ñandú Oso Paz PEREYRA Pérez
  // With exact off a prefix is enough. PEREYRA and Pérez both start with it once the accent is
  // folded, and Y comes before Z, so record 2 is first.
  EXPECT_EQ(index->seek(table, Value("PERE")), SeekResult::found);
  EXPECT_EQ(table.recno(), 2u);
  EXPECT_TRUE(table.found());
  table.skip(1);
  EXPECT_EQ(table.recno(), 1u);  // the walk goes on from the sought row
  EXPECT_EQ(index->seek(table, Value("pérez")), SeekResult::found);  // the collation folds
  // No name starts with PEZ, and without near a miss leaves the table at its end.
  EXPECT_EQ(index->seek(table, Value("PEZ")), SeekResult::not_found);
  EXPECT_TRUE(table.eof());
  EXPECT_FALSE(table.found());
  // PB falls between PAZ and PEREYRA, so near stops at the first key after it, record 2.
  EXPECT_EQ(index->seek(table, Value("PB"), true), SeekResult::near);
  EXPECT_EQ(table.recno(), 2u);

  // Now the whole value has to match. PEREYRA still does, although the column pads it with blanks
  // to 20 characters.
  env().exact = true;
  EXPECT_EQ(index->seek(table, Value("PERE")), SeekResult::not_found);
  EXPECT_EQ(index->seek(table, Value("PEREYRA")), SeekResult::found);
  env().exact = false;

  // A deleted row is passed over while the environment hides it.
  table.go_to(2);
  table.mark_deleted();
  // PEREYRA is deleted and hidden, so the search goes on to the next key with the prefix, Pérez in
  // record 1.
  EXPECT_EQ(index->seek(table, Value("PERE")), SeekResult::found);
  EXPECT_EQ(table.recno(), 1u);

  // CODIGO holds the names' lengths in UTF-8 bytes: "Paz" and "Oso" share 3.
  index->set_order(table, "CODIGO");
  EXPECT_EQ(index->seek(table, Value(Decimal(3))), SeekResult::found);
  EXPECT_EQ(table.recno(), 3u);
  index->set_order(table, "CODIGO", true);
  // The tag was built ascending and is only walked downwards here, so its ties turn round too: of
  // records 3 and 6, both with key 3, the first met is now 6.
  EXPECT_EQ(index->seek(table, Value(Decimal(3))), SeekResult::found);
  EXPECT_EQ(table.recno(), 6u);
  EXPECT_EQ(index->seek(table, Value(Decimal(5)), true), SeekResult::near);
  EXPECT_EQ(table.recno(), 5u);  // descending, the nearest following key is 4
}

TEST_F(TableIndexTest, CandidateRefusesARepeatedKeyAndKeepsTheRow) {
  Table table = create("ventas.dbf", ventas_columns);
  table.append({{"TALON", Value("FA")}, {"NUMERO", Value("1")}});
  table.append({{"TALON", Value("FA")}, {"NUMERO", Value("2")}});
  auto index = TableIndex::attach(table);
  index->create_tag(table,
                    {"CLAVE", "TALON+NUMERO", "", false, cdx::TagType::candidate, "MACHINE"});
  table.go_to(2);
  try {
    // Would make record 2's key equal to record 1's, "FA" and "1" with their padding.
    table.replace("NUMERO", Value("1"));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.condition(), index_condition::not_unique);
  }
  // The refused write left the old value in place: "2" and eleven blanks, the full width of the
  // column.
  EXPECT_EQ(table.get("NUMERO"), Value("2           "));
  EXPECT_THROW(table.append({{"TALON", Value("FA")}, {"NUMERO", Value("2")}}), Error);
  index->set_order(table, "CLAVE");
  // The append refused just above must leave no third key behind, and the failed replace must not
  // have lost record 2's key.
  EXPECT_EQ(walk(table), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(TableIndexTest, CursorTagsWorkInMemory) {
  Table cursor = Table::cursor(
      "AUXI", {{"ID", FieldType::character, 3}, {"TOTAL", FieldType::numeric, 13, 2}}, env());
  auto index = TableIndex::attach(cursor);
  // The tags are made while the cursor is empty, so their keys come from the appends alone and not
  // from a build.
  index->create_tag(cursor, simple_tag("TOTAL", "TOTAL"));
  index->create_tag(cursor, simple_tag("ID", "ID"));
  for (const char* row : {"B:5.00", "A:-2.50", "C:12.25", "D:5.00"}) {
    const std::string_view text(row);
    cursor.append(
        {{"ID", Value(text.substr(0, 1))}, {"TOTAL", Value(*Decimal::parse(text.substr(2)))}});
  }
  index->set_order(cursor, "TOTAL", true);
  // Totals downwards are 12.25, 5.00, 5.00, -2.50. The two equal ones come with the higher record
  // first, 4 before 1.
  EXPECT_EQ(walk(cursor), (std::vector<std::uint32_t>{3, 4, 1, 2}));
  index->set_order(cursor, "ID");
  EXPECT_EQ(index->seek(cursor, Value("C")), SeekResult::found);
  EXPECT_EQ(cursor.recno(), 3u);
}

TEST(Collation, SpanishPutsEnyeAfterNAndFoldsCaseAndAccents) {
  const std::vector<std::string> words{"Oso", "ñoqui", "Nube", "Ñandú", "nácar", "NACAR"};
  const auto order = [&](cdx::Collation c) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& w : words)
      keyed.emplace_back(cdx::text_key(host::cp1252::from_utf8(w), 8, c), w);
    // Compares keys alone and is stable, so words that fold to one key stay in list order. That is
    // why "nácar" before "NACAR" shows that case and accent were folded.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
  };
  // Here Ñ is a letter of its own between N and O, so Nube comes before Ñandú.
  EXPECT_EQ(order(cdx::Collation::spanish),
            (std::vector<std::string>{"nácar", "NACAR", "Nube", "Ñandú", "ñoqui", "Oso"}));
  // Here ñ folds to n, so the words sort as if spelt nandu, noqui, nube.
  EXPECT_EQ(order(cdx::Collation::general),
            (std::vector<std::string>{"nácar", "NACAR", "Ñandú", "ñoqui", "Nube", "Oso"}));
  // Plain cp1252 byte order: capitals, then small letters, then Ñ (0xD1) and ñ (0xF1) above the
  // ASCII range.
  EXPECT_EQ(order(cdx::Collation::machine),
            (std::vector<std::string>{"NACAR", "Nube", "Oso", "nácar", "Ñandú", "ñoqui"}));
}

}  // namespace
}  // namespace xbase::testing_index
