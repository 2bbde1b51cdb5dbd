/*
 * Exercises a table from creation to closing: storing and converting values, walking rows,
 * deleting and packing, autoincrement, cursors in memory, and the hooks for observers, orders and
 * filters. Tests that care about what reaches the disk let the first handle close, then open the
 * file again or compare its bytes. The walks share one pattern, go_top() and then skip() until
 * eof(), and what they visit depends on the environment, order and filter set on that handle.
 * Recorder and Refuser listen to changes, while Reverse supplies a record order.
 */
#include <memory>
#include <vector>

#include "host/files.h"
#include "table_fixture.h"
#include "xbase/observer.h"

namespace {

using namespace xbase;
using xbase_test::column;
using xbase_test::dec;
using xbase_test::expect_condition;

// ID numbers itself, so a row can be appended without naming it, and NOTE is nullable so that a
// null can be stored next to types that take none. The autoincrement start is left at its default,
// from which the first two rows get 1 and 2.
std::vector<FieldSpec> every_type() {
  FieldSpec id = column("ID", FieldType::integer);
  id.autoinc_step = 1;
  FieldSpec note = column("NOTE", FieldType::varchar, 20);
  note.nullable = true;
  return {id,
          column("NAME", FieldType::character, 12),
          column("PRICE", FieldType::numeric, 10, 2),
          column("RATE", FieldType::floating, 8, 3),
          column("QTY", FieldType::integer),
          column("COST", FieldType::currency),
          column("DAY", FieldType::date),
          column("STAMP", FieldType::datetime),
          column("ACTIVE", FieldType::logical),
          column("MEMO", FieldType::memo),
          column("RATIO", FieldType::double_),
          note,
          column("BYTES", FieldType::varbinary, 6),
          column("PICTURE", FieldType::general),
          column("BLOB", FieldType::blob)};
}

class Tables : public xbase_test::TableTest {};

TEST_F(Tables, EveryTypeIsWrittenAndReadBackAfterReopening) {
  const DateTime stamp = DateTime::from_parts(Date{2026, 12, 31}, 23, 59, 58);
  {
    Table t = Table::create(files(), "C:\\data\\items.dbf", every_type(), env);
    t.append({{"NAME", "Ñandú café"},
              {"PRICE", dec("1234.56")},
              {"RATE", dec("-1.125")},
              {"QTY", std::int32_t{-42}},
              {"COST", dec("99.9999")},
              {"DAY", Date{2026, 2, 28}},
              {"STAMP", stamp},
              {"ACTIVE", true},
              {"MEMO", "línea 1\r\nlínea 2 €"},
              {"RATIO", 0.125},
              {"NOTE", "short"},
              {"BYTES", Value::binary(std::string("\0\1\2", 3))},
              {"PICTURE", Value::binary("GIF89a")},
              {"BLOB", Value::binary(std::string(1000, 'z'))}});
    // The second row shows what each type reads as when nothing was written: blanks, zero, an
    // empty date, false or an empty memo. NOTE is set to null explicitly.
    t.append_blank();
    t.replace("NOTE", Value::null());
  }
  // The path is spelled in capitals on purpose, since file names must match whatever their case.
  Table t = Table::open(files(), "C:\\DATA\\ITEMS.DBF", OpenMode::shared, env);
  ASSERT_EQ(t.record_count(), 2u);
  t.go_top();
  EXPECT_EQ(t.get("ID").integer(), 1);
  // The name has 10 characters but 13 bytes in UTF-8. Two blanks of padding to width 12 show that
  // the width counts code page bytes.
  EXPECT_EQ(t.get("NAME").text(), "Ñandú café  ");
  EXPECT_EQ(t.get("PRICE").number(), dec("1234.56"));
  EXPECT_EQ(t.get("PRICE").number().scale(), 2);
  EXPECT_EQ(t.get("RATE").number(), dec("-1.125"));
  EXPECT_EQ(t.get("QTY").integer(), -42);
  EXPECT_EQ(t.get("COST").number(), dec("99.9999"));
  EXPECT_EQ(t.get("DAY").date(), (Date{2026, 2, 28}));
  EXPECT_EQ(t.get("STAMP").datetime(), stamp);
  EXPECT_TRUE(t.get("ACTIVE").logical());
  EXPECT_EQ(t.get("MEMO").text(), "línea 1\r\nlínea 2 €");
  EXPECT_EQ(t.get("RATIO").floating(), 0.125);
  EXPECT_EQ(t.get("NOTE").text(), "short");
  EXPECT_EQ(t.get("BYTES").bytes(), std::string("\0\1\2", 3));
  EXPECT_EQ(t.get("PICTURE").bytes(), "GIF89a");
  EXPECT_EQ(t.get("BLOB").bytes(), std::string(1000, 'z'));
  // A row read whole into values kept from row to row reads as field by field, whatever each
  // value held before.
  std::vector<Value> kept(t.structure().size(), Value(std::int32_t{7}));
  // Row 1 comes round again after row 2, so the kept NOTE goes from text to null and back to text.
  for (std::uint32_t r : {1u, 2u, 1u}) {
    t.go_to(r);
    t.view().get_all(kept);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i], t.get(i)) << "row " << r << " field " << t.structure()[i].name;
      Value one(std::string("x"));
      t.view().get(i, one);
      EXPECT_EQ(one, t.get(i)) << "row " << r << " field " << t.structure()[i].name;
    }
  }
  t.go_top();
  t.skip();
  EXPECT_EQ(t.get("ID").integer(), 2);
  EXPECT_EQ(t.get("NAME").text(), std::string(12, ' '));
  EXPECT_TRUE(t.get("PRICE").number().is_zero());
  EXPECT_TRUE(t.get("DAY").date().empty());
  EXPECT_TRUE(t.get("STAMP").datetime().empty());
  EXPECT_FALSE(t.get("ACTIVE").logical());
  EXPECT_EQ(t.get("MEMO").text(), "");
  EXPECT_TRUE(t.get("NOTE").is_null());
  // Skipping past the last row leaves the position one beyond the record count, here 3 for two
  // rows.
  t.skip();
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.recno(), 3u);
}

// A text column marked binary keeps its bytes out of the code page both ways, so a value read
// and written back leaves the row as it was.
TEST_F(Tables, ABinaryTextColumnReadsBackTheBytesItWasGiven) {
  xbase::FieldSpec raw = column("RAW", FieldType::character, 6);
  raw.binary = true;
  // The literal is split because the letters a and b are hex digits and would otherwise be taken
  // into the \x81 escape. The result is exactly six bytes with its final blank, so it fills the
  // column and no padding hides a difference.
  const std::string bytes =
      "\xE9\x81"
      "ab\xFF ";
  {
    Table t = Table::create(files(), "C:\\data\\raw.dbf",
                            {raw, column("NAME", FieldType::character, 6)}, env);
    t.append({{"RAW", bytes}, {"NAME", "café"}});
  }
  const std::string stored = files().read_file("C:\\data\\raw.dbf");
  Table t = Table::open(files(), "C:\\data\\raw.dbf", OpenMode::exclusive, env);
  t.go_top();
  EXPECT_EQ(t.get("RAW").text(), bytes);
  EXPECT_EQ(t.get("NAME").text(), "café  ");
  std::vector<Value> row;
  t.view().get_all(row);
  EXPECT_EQ(row[0].text(), bytes);
  // The values go back just as they were read, RAW as bytes and NAME as UTF-8 text with its
  // padding. The table is closed before the file is compared, so the comparison sees the finished
  // file.
  t.replace("RAW", row[0]);
  t.replace("NAME", row[1]);
  t.close();
  EXPECT_EQ(files().read_file("C:\\data\\raw.dbf"), stored);
}

TEST_F(Tables, ReplacesConvertAndRefuseWhatCannotBeStored) {
  Table t =
      Table::create(files(), "C:\\data\\conv.dbf",
                    {column("N", FieldType::numeric, 6, 2), column("C", FieldType::character, 3),
                     column("I", FieldType::integer), column("L", FieldType::logical)},
                    env);
  t.append_blank();
  t.replace("N", std::int32_t{12});
  EXPECT_EQ(t.get("N").number().to_string(), "12.00");
  // Rounding at a half goes up, from 1.005 to 1.01 here and from 2.5 to 3 in the integer column
  // further down.
  t.replace("n", dec("1.005"));  // field names ignore case
  EXPECT_EQ(t.get("N").number().to_string(), "1.01");
  // Written with two decimals, 9999.40 would need seven places in a column of six, so one decimal
  // is given up. Reading still gives the declared scale of 2.
  t.replace("N", dec("9999.4"));  // fewer decimals when the whole part needs the room
  EXPECT_EQ(t.get("N").number().to_string(), "9999.40");
  // Seven whole digits cannot fit in six places even without decimals, so this is an error. Text
  // that is too long is cut without one, as ABCDEF becomes ABC below.
  expect_condition(condition::numeric_overflow, [&] { t.replace("N", dec("1234567")); });
  t.replace("C", "ABCDEF");
  EXPECT_EQ(t.get("C").text(), "ABC");
  t.replace("I", dec("2.5"));
  EXPECT_EQ(t.get("I").integer(), 3);
  expect_condition(condition::data_type_mismatch, [&] { t.replace("L", "T"); });
  expect_condition(condition::data_type_mismatch, [&] { t.replace("C", true); });
  expect_condition(condition::not_null, [&] { t.replace("C", Value::null()); });
  expect_condition(condition::variable_not_found, [&] { t.replace("MISSING", "x"); });
}

TEST_F(Tables, DeletedRowsAreCountedButHiddenFromWalks) {
  Table t = Table::create(files(), "C:\\data\\del.dbf", {column("K", FieldType::integer)}, env);
  for (int i = 1; i <= 5; ++i) t.append({{"K", std::int32_t{i}}});
  for (std::uint32_t r : {1u, 3u, 5u}) {
    t.go_to(r);
    t.mark_deleted();
  }
  EXPECT_EQ(t.record_count(), 5u);
  std::vector<int> seen;
  for (t.go_top(); !t.eof(); t.skip()) seen.push_back(t.get("K").integer());
  EXPECT_EQ(seen, (std::vector<int>{2, 4}));
  // Row 5 is deleted, so the bottom is row 4, and one step back passes over row 3 to row 2.
  t.go_bottom();
  EXPECT_EQ(t.recno(), 4u);
  t.skip(-1);
  EXPECT_EQ(t.recno(), 2u);
  // No visible row lies before row 2. The walk reports bof() but stays on row 2 and does not
  // settle on the hidden row 1.
  t.skip(-1);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recno(), 2u);

  Environment shown = env;
  shown.deleted_hidden = false;
  t.set_environment(shown);
  t.go_top();
  EXPECT_EQ(t.recno(), 1u);
  EXPECT_TRUE(t.deleted());
  // Row 1 is recalled so that pack() has to keep it: of five rows only 3 and 5 are still marked,
  // which leaves the keys 1, 2 and 4.
  t.recall();
  EXPECT_FALSE(t.deleted());
  t.set_environment(env);

  t.pack();
  EXPECT_EQ(t.record_count(), 3u);
  seen.clear();
  for (t.go_top(); !t.eof(); t.skip()) seen.push_back(t.get("K").integer());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
  t.zap();
  EXPECT_EQ(t.record_count(), 0u);
  t.go_top();
  // An empty table is at both ends at once. There is no row to go to and none to write, and the
  // two attempts give different conditions.
  EXPECT_TRUE(t.eof() && t.bof());
  expect_condition(condition::record_out_of_range, [&] { t.go_to(1); });
  expect_condition(condition::end_of_file, [&] { t.replace("K", std::int32_t{1}); });
}

TEST_F(Tables, PackCompactsTheMemoFileAndKeepsLiveMemos) {
  Table t = Table::create(files(), "C:\\data\\memos.dbf",
                          {column("K", FieldType::integer), column("M", FieldType::memo)}, env);
  // Each memo is 500 copies of a letter chosen by K, from a for 0 to t for 19, so a row can be
  // matched with its memo after the move.
  for (int i = 0; i < 20; ++i)
    t.append({{"K", std::int32_t{i}}, {"M", std::string(500, char('a' + i))}});
  // Marking the current row hides it in the middle of the walk, and skip() must still go on from
  // there to the next row.
  for (t.go_top(); !t.eof(); t.skip())
    if (t.get("K").integer() % 2 == 0) t.mark_deleted();
  const auto before = files().file_size("C:\\data\\memos.fpt");
  t.pack();
  // Half of the memos go. The bound is two thirds and not one half because the file also holds
  // more than the memo text.
  EXPECT_LT(files().file_size("C:\\data\\memos.fpt"), before * 2 / 3);
  int rows = 0;
  // The expected letter comes from the row's own K, so a memo reference left pointing at its old
  // place would fail here.
  for (t.go_top(); !t.eof(); t.skip(), ++rows)
    EXPECT_EQ(t.get("M").text(), std::string(500, char('a' + t.get("K").integer())));
  EXPECT_EQ(rows, 10);
}

TEST_F(Tables, AutoincrementNumbersRowsAndAcceptsWritesWhenAllowed) {
  FieldSpec id = column("ID", FieldType::integer);
  id.autoinc_step = 5;
  id.autoinc_next = 10;
  {
    Table t = Table::create(files(), "C:\\data\\auto.dbf",
                            {id, column("X", FieldType::character, 2)}, env);
    t.append_blank();
    t.append_blank();
    EXPECT_EQ(t.get("ID").integer(), 15);
    // The counter has handed out 10 and 15 and stands at 20. Writing 99 by hand must not move it,
    // which the reopened table confirms by giving 20 to the next row.
    t.replace("ID", std::int32_t{99});  // allowed in the working environment
    EXPECT_EQ(t.get("ID").integer(), 99);
    Environment strict = env;
    strict.autoinc_error = true;
    t.set_environment(strict);
    expect_condition(condition::read_only_field, [&] { t.replace("ID", std::int32_t{1}); });
    t.set_environment(env);
  }
  Table t = Table::open(files(), "C:\\data\\auto.dbf", OpenMode::shared, env);
  EXPECT_EQ(t.structure()[0].autoinc_next, 20);
  t.append_blank();
  EXPECT_EQ(t.get("ID").integer(), 20);
}

TEST_F(Tables, AppendFromCopiesTheColumnsBothTablesHave) {
  Table reference = Table::cursor(
      "PARAM_EXE",
      {column("NOMBRE", FieldType::character, 20), column("TIPO", FieldType::character, 1),
       column("N", FieldType::numeric, 10, 2), column("EXTRA", FieldType::logical)},
      env);
  reference.append(
      {{"NOMBRE", "empresa_cuit"}, {"TIPO", "N"}, {"N", dec("12.5")}, {"EXTRA", true}});
  FieldSpec id = column("ID", FieldType::integer);
  id.autoinc_step = 1;
  Table settings =
      Table::create(files(), "C:\\data\\parametros.dbf",
                    {id, column("nombre", FieldType::character, 30),
                     column("TIPO", FieldType::character, 1), column("N", FieldType::integer)},
                    env);
  // view() stands for the current row, so the source has to be on a row before it is passed on.
  reference.go_top();
  // Columns are matched by name without regard to case, NOMBRE to nombre. EXTRA has no partner and
  // is left out, and ID is missing from the source, so it takes its own number. Values convert on
  // the way: 12.5 becomes 13 in the integer column, and the 12-letter name gains 18 blanks.
  settings.append_from(reference.view());
  EXPECT_EQ(settings.get("ID").integer(), 1);
  EXPECT_EQ(settings.get("NOMBRE").text(), "empresa_cuit" + std::string(18, ' '));
  EXPECT_EQ(settings.get("TIPO").text(), "N");
  EXPECT_EQ(settings.get("N").integer(), 13);
}

TEST_F(Tables, CursorsHaveTheSameInterfaceInMemory) {
  Table c = Table::cursor("AUXI",
                          {column("K", FieldType::integer), column("M", FieldType::memo),
                           column("T", FieldType::character, 4)},
                          env);
  EXPECT_TRUE(c.is_cursor());
  EXPECT_TRUE(c.path().empty());
  for (int i = 1; i <= 3; ++i)
    c.append({{"K", std::int32_t{i}}, {"M", std::string(i, 'm')}, {"T", "é"}});
  c.go_to(2);
  c.mark_deleted();
  c.go_top();
  // The new memo is longer than the single letter it replaces, so it cannot simply overwrite it in
  // the same length.
  c.replace("M", "changed");
  std::vector<std::string> memos;
  for (c.go_top(); !c.eof(); c.skip()) memos.push_back(c.get("M").text());
  // Row 2 is marked deleted, so its memo "mm" is missing from the walk; pack() then removes the
  // row for good.
  EXPECT_EQ(memos, (std::vector<std::string>{"changed", "mmm"}));
  c.pack();
  EXPECT_EQ(c.record_count(), 2u);
  c.go_bottom();
  EXPECT_EQ(c.get("T").text(), "é   ");
}

// Records what the index layer would be told.
struct Recorder : TableObserver {
  std::vector<std::string> events;
  // Runs before the row is written, with the old and new row in u. An append has no old row and
  // shows "-", so its line reads "-->1": the dash, the arrow and the new key.
  void changing(const Table&, const RowUpdate& u) override {
    events.push_back("changing " + std::to_string(static_cast<int>(u.change)) + " " +
                     std::to_string(u.recno) + " " +
                     (u.before.has_record() ? u.before.get("K").as_decimal().to_string() : "-") +
                     "->" + u.after.get("K").as_decimal().to_string());
  }
  // Reads K from the table and not from u, which shows that the new value is already in place when
  // this is called.
  void changed(const Table& t, const RowUpdate& u) override {
    events.push_back("changed " + std::to_string(u.recno) + " now " +
                     t.get("K").as_decimal().to_string());
  }
  void rebuilt(const Table&) override { events.push_back("rebuilt"); }
  void closing(const Table&) override { events.push_back("closing"); }
};

// Refuses a change by throwing from changing(), before anything is stored. The error reaches the
// caller of replace(), and the row keeps its old value, 2 in the test.
struct Refuser : TableObserver {
  void changing(const Table&, const RowUpdate& u) override {
    if (u.after.get("K").integer() == 13) throw Error(1884, "Uniqueness of index K is violated.");
  }
};

TEST_F(Tables, ObserversHearEveryChangeAndCanRefuseOne) {
  auto recorder = std::make_shared<Recorder>();
  {
    Table t = Table::create(files(), "C:\\data\\obs.dbf", {column("K", FieldType::integer)}, env);
    t.attach(recorder);
    t.attach(std::make_shared<Refuser>());
    t.append({{"K", std::int32_t{1}}});
    t.replace("K", std::int32_t{2});
    t.mark_deleted();
    t.recall();
    expect_condition(1884, [&] { t.replace("K", std::int32_t{13}); });
    EXPECT_EQ(t.get("K").integer(), 2);
    t.pack();
  }
  // The numbers after "changing" are the kind of change and the record: 0 for the append, 1 for a
  // replace, 2 for the delete mark and 3 for the recall. The refused 13 has a "changing" line but
  // no "changed" one, and pack() sends a single "rebuilt". The recorder is held outside the block,
  // so it can still be read after the table has closed.
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"changing 0 1 -->1", "changed 1 now 1", "changing 1 1 1->2",
                                      "changed 1 now 2", "changing 2 1 2->2", "changed 1 now 2",
                                      "changing 3 1 2->2", "changed 1 now 2", "changing 1 1 2->13",
                                      "rebuilt", "closing"}));
}

TEST_F(Tables, StructuralIndexFlagAndOrderHook) {
  Table t = Table::create(files(), "C:\\data\\ord.dbf", {column("K", FieldType::integer)}, env);
  for (int i = 1; i <= 4; ++i) t.append({{"K", std::int32_t{i * 10}}});
  EXPECT_FALSE(t.has_structural_index());
  t.set_structural_index(true);
  EXPECT_TRUE(t.has_structural_index());

  // A reversed walk, as an index tag in descending order would give.
  struct Reverse : RecordOrder {
    std::uint32_t count;
    explicit Reverse(std::uint32_t n) : count(n) {}
    std::uint32_t first() override { return count; }
    std::uint32_t last() override { return 1; }
    std::uint32_t next(std::uint32_t r) override { return r > 1 ? r - 1 : 0; }
    std::uint32_t previous(std::uint32_t r) override { return r < count ? r + 1 : 0; }
  };
  t.set_order(std::make_shared<Reverse>(4));
  t.go_to(3);
  t.mark_deleted();
  std::vector<int> seen;
  for (t.go_top(); !t.eof(); t.skip()) seen.push_back(t.get("K").integer());
  // The order still names record 3, and it is the table that passes over it as deleted, so 30 is
  // absent.
  EXPECT_EQ(seen, (std::vector<int>{40, 20, 10}));
  t.set_order(nullptr);
  // With the order removed the walk is back in record order. The filter drops 10 and the deleted
  // mark drops 30, yet read(1) below still reaches the filtered row by its number.
  t.set_filter([](const RecordView& row) { return row.get("K").integer() > 15; });
  seen.clear();
  for (t.go_top(); !t.eof(); t.skip()) seen.push_back(t.get("K").integer());
  EXPECT_EQ(seen, (std::vector<int>{20, 40}));
  EXPECT_EQ(t.read(1).get("K").integer(), 10);
  t.close();
  Table again = Table::open(files(), "C:\\data\\ord.dbf", OpenMode::exclusive, env);
  EXPECT_TRUE(again.has_structural_index());
}

TEST_F(Tables, ManyRowsBeyondOneReadAheadWindow) {
  Table t = Table::create(
      files(), "C:\\data\\many.dbf",
      {column("K", FieldType::integer), column("PAD", FieldType::character, 200)}, env);
  for (int i = 1; i <= 5000; ++i) t.append({{"K", std::int32_t{i}}});
  t.go_to(2500);
  t.replace("PAD", "middle");
  t.close();
  Table r = Table::open(files(), "C:\\data\\many.dbf", OpenMode::shared, env);
  long sum = 0;
  int rows = 0;
  // Adding up the keys as well as counting rows catches a row read twice in place of another,
  // which the count alone would miss.
  for (r.go_top(); !r.eof(); r.skip(), ++rows) sum += r.get("K").integer();
  EXPECT_EQ(rows, 5000);
  EXPECT_EQ(sum, 5000L * 5001 / 2);
  r.go_to(2500);
  EXPECT_EQ(r.get("PAD").text().substr(0, 6), "middle");
  // One 32-byte header, 32 bytes for each of the two columns, 1 and 263 make 360 bytes before the
  // first record, and one byte follows the last. An exact size shows that no row was written twice
  // or left a gap.
  EXPECT_EQ(files().file_size("C:\\data\\many.dbf"),
            r.structure().record_length() * 5000u + 32 + 2 * 32 + 1 + 263 + 1);
}

}  // namespace
