/*
 * Checks that adding, altering and dropping columns of a table on disk keeps its rows, memos,
 * deleted marks and nulls. Several tests build the same table through make(), change it through an
 * exclusive handle and compare contents() from before and after. contents() opens the file itself,
 * so it runs once the handle that made the change has gone out of scope. With fault injection
 * built in, child processes stop at named points of a change, and the parent then opens the table
 * to see which structure survived.
 */
#include <cstdlib>

#include "fixtures/stopped_at.h"
#include "host/codepage.h"
#include "host/files.h"
#include "table_fixture.h"
#include "xbase/structure_change.h"

namespace {

using namespace xbase;
using xbase_test::column;
using xbase_test::dec;
using xbase_test::expect_condition;

class Structures : public xbase_test::TableTest {
 protected:
  static constexpr const char* path = "C:\\data\\clientes.dbf";
  // Row i gets code 3i, balance 1.01 times i and a memo of 7i letters, so row 2 holds 6, 2.02 and
  // 14 letters, and a mix-up of rows or memos shows in contents(). Row 2 is then marked deleted,
  // so at least two rows are needed.
  void make(int rows = 50) {
    Table t = Table::create(
        files(), path,
        {column("CODIGO", FieldType::integer), column("NOMBRE", FieldType::character, 10),
         column("SALDO", FieldType::numeric, 8, 2), column("OBS", FieldType::memo),
         column("VIEJO", FieldType::character, 4)},
        env);
    for (int i = 1; i <= rows; ++i)
      t.append({{"CODIGO", std::int32_t{i * 3}},
                {"NOMBRE", "n" + std::to_string(i)},
                {"SALDO", Decimal::from_parts(i * 101, 2)},
                {"OBS", std::string(static_cast<std::size_t>(i * 7), 'o')},
                {"VIEJO", "v"}});
    t.go_to(2);
    t.mark_deleted();
  }
  Table open_exclusive() { return Table::open(files(), path, OpenMode::exclusive, env); }
  // Every row's code, name, balance and memo, deleted ones included.
  std::string contents() {
    Environment all = env;
    // Deleted rows are shown on a copy of env, so row 2 appears with a leading star and losing its
    // mark would change the text.
    all.deleted_hidden = false;
    Table t = Table::open(files(), path, OpenMode::shared, all);
    std::string out;
    for (t.go_top(); !t.eof(); t.skip())
      out += (t.deleted() ? "*" : " ") + t.get("CODIGO").as_decimal().to_string() + "|" +
             t.get("NOMBRE").text() + "|" + t.get("SALDO").as_decimal().to_string() + "|" +
             t.get("OBS").text() + "\n";
    return out;
  }
};

TEST_F(Structures, AddAlterDropKeepEveryRowAndMemo) {
  make();
  const std::string before = contents();
  {
    Table t = open_exclusive();
    FieldSpec flag = column("ACTIVO", FieldType::logical);
    add_column(t, flag);
    FieldSpec wider = column("NOMBRE", FieldType::character, 30);
    alter_column(t, "nombre", wider);
    drop_column(t, "VIEJO");
    // Five columns plus one added and less one dropped make five again; the widened NOMBRE keeps
    // its place at index 1.
    EXPECT_EQ(t.structure().size(), 5u);
    EXPECT_EQ(t.structure()[1].width, 30);
    EXPECT_FALSE(t.structure().find("VIEJO"));
    expect_condition(condition::field_not_found, [&] { drop_column(t, "VIEJO"); });
    expect_condition(condition::field_exists,
                     [&] { add_column(t, column("ACTIVO", FieldType::logical)); });
  }
  std::string after = contents();
  // Only the padding of the widened name differs.
  std::string expected;
  // Rebuilds the old text with 20 more blanks, 30 minus 10, just before the second bar, where the
  // name ends. In row 1 the name n1 goes from 8 blanks of padding to 28. Splitting on newlines and
  // bars works because the values from make() contain neither.
  for (std::size_t at = 0; at < before.size();) {
    std::size_t end = before.find('\n', at);
    std::string line = before.substr(at, end - at);
    std::size_t bar = line.find('|');
    std::size_t bar2 = line.find('|', bar + 1);
    expected += line.substr(0, bar2) + std::string(20, ' ') + line.substr(bar2) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(after, expected);
}

TEST_F(Structures, AlterConvertsTypesAndAutoincrementContinuesAfterTheHighest) {
  make(5);
  Table t = open_exclusive();
  FieldSpec automatic = column("CODIGO", FieldType::integer);
  automatic.autoinc_step = 1;
  // The spec sets a step but no next number, so the counter has to come from the codes already
  // stored.
  alter_column(t, "CODIGO", automatic);
  EXPECT_EQ(t.structure()[0].autoinc_next, 16);  // highest 15, plus one
  t.append_blank();
  EXPECT_EQ(t.get("CODIGO").integer(), 16);
  // The balance 1.01 becomes left-aligned text padded to ten characters, and the change back to a
  // number must cope with those blanks.
  alter_column(t, "SALDO", column("SALDO", FieldType::character, 10));
  t.go_top();
  EXPECT_EQ(t.get("SALDO").text(), "1.01      ");
  alter_column(t, "SALDO", column("SALDO", FieldType::numeric, 12, 3));
  t.go_top();
  EXPECT_EQ(t.get("SALDO").number(), dec("1.010"));
  alter_column(t, "CODIGO", column("CODIGO", FieldType::integer));
  EXPECT_FALSE(t.structure()[0].autoincrement());
  FieldSpec numbered = column("NRO", FieldType::integer);
  numbered.autoinc_step = 2;
  numbered.autoinc_next = 100;
  // Existing rows are numbered in record order, the deleted row 2 included: the six rows get 100,
  // 102, 104, 106, 108 and 110, which leaves the counter at 112. Passing over row 2 would end at
  // 108.
  add_column(t, numbered);
  t.go_top();
  EXPECT_EQ(t.get("NRO").integer(), 100);
  t.go_bottom();
  EXPECT_EQ(t.get("NRO").integer(), 110);
  EXPECT_EQ(t.structure().find("NRO").has_value(), true);
  EXPECT_EQ(t.structure()[*t.structure().find("NRO")].autoinc_next, 112);
  // Codes 3, 6 and 9 fit in one digit but 12 in row 4 does not, so the change fails on a row
  // behind ones that convert.
  expect_condition(condition::numeric_overflow,
                   [&] { alter_column(t, "CODIGO", column("CODIGO", FieldType::numeric, 1, 0)); });
  EXPECT_EQ(t.record_count(), 6u);  // the failed change left the table as it was
}

TEST_F(Structures, NullsAndVariableLengthsSurviveChangesThatMoveTheirBits) {
  FieldSpec a = column("A", FieldType::character, 5);
  a.nullable = true;
  FieldSpec v = column("V", FieldType::varchar, 10);
  v.nullable = true;
  FieldSpec b = column("B", FieldType::integer);
  b.nullable = true;
  Table t = Table::create(files(), "C:\\data\\nulls.dbf", {a, v, b}, env);
  t.append({{"A", Value::null()}, {"V", "abc"}, {"B", std::int32_t{7}}});
  t.append({{"A", "x"}, {"V", Value::null()}, {"B", Value::null()}});
  // A stands first, so dropping it moves the flag bits of V and B. The two rows hold opposite
  // patterns, V and B filled in row 1 and null in row 2, so a bit read from its old place would
  // show.
  drop_column(t, "A");
  FieldSpec c = column("C", FieldType::varchar, 4);
  c.nullable = true;
  add_column(t, c);
  t.go_top();
  EXPECT_EQ(t.get("V").text(), "abc");
  EXPECT_EQ(t.get("B").integer(), 7);
  EXPECT_TRUE(t.get("C").is_null());
  t.skip();
  EXPECT_TRUE(t.get("V").is_null());
  EXPECT_TRUE(t.get("B").is_null());
  FieldSpec not_null = column("B", FieldType::integer);
  alter_column(t, "B", not_null);  // a null going into a column that takes none reads blank
  t.go_to(2);
  EXPECT_EQ(t.get("B").integer(), 0);
}

TEST_F(Structures, ChangesNeedExclusiveUse) {
  make(2);
  // Nobody else has the table open, so the refusals rest on the open mode and not on a clash with
  // another user.
  Table t = Table::open(files(), path, OpenMode::shared, env);
  expect_condition(condition::exclusive_required,
                   [&] { add_column(t, column("X", FieldType::logical)); });
  expect_condition(condition::exclusive_required, [&] { t.pack(); });
  expect_condition(condition::exclusive_required, [&] { t.zap(); });
}

#if VELMORA_FAULT_INJECTION
// Runs a structure change in a child process that stops at the named point; returns its status.
int change_killed_at(const host::FileSystem& files, const Environment& env, const char* point) {
  return testsupport::stopped_at(point, [&] {
    Table t = Table::open(files, "C:\\data\\clientes.dbf", OpenMode::exclusive, env);
    // One change carries both the add and the drop, so a recovered table must show both or
    // neither.
    StructureChange change;
    change.add.push_back(column("NUEVO", FieldType::memo));
    change.drop.push_back("VIEJO");
    t.alter(change);
  });
}

TEST_F(Structures, AChangeKilledBeforeTheSwapLeavesTheOldTableUnchanged) {
  make(400);
  const std::string dbf = files().read_file(path);
  const std::string fpt = files().read_file("C:\\data\\clientes.fpt");
  const std::string before = contents();
  for (const char* point :
       {"structure.copy", "structure.built", "structure.staged", "replace.journaled"}) {
    SCOPED_TRACE(point);
    ASSERT_EQ(change_killed_at(files(), env, point), testsupport::kStopped);
    // The raw bytes are compared before contents() opens the table, so they show what the stopped
    // child left behind and not what an open has tidied.
    EXPECT_EQ(files().read_file(path), dbf);
    EXPECT_EQ(files().read_file("C:\\data\\clientes.fpt"), fpt);
    EXPECT_EQ(contents(), before);
    // This handle closes at the end of each pass, which lets the next child open the table
    // exclusively.
    Table t = open_exclusive();  // the half-built files are cleared away
    EXPECT_FALSE(t.structure().find("NUEVO"));
  }
  EXPECT_EQ(files().list("C:\\data", "*~*").size(), 0u);
}

// Until the swap is recorded as whole, the next open puts the old files back; after that it
// keeps the new ones.
TEST_F(Structures, AChangeKilledDuringTheSwapIsUndoneOnTheNextOpenAndOneKilledAfterItKept) {
  const struct {
    const char* point;
    bool ends_new;
  } cases[] = {{"replace.swapping", false},
               {"replace.swapping#2", false},
               {"replace.swapped", false},
               {"replace.committed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    make(30);
    const std::string before = contents();
    ASSERT_EQ(change_killed_at(files(), env, c.point), testsupport::kStopped);
    {
      // The first open after the stop does the recovery, and a shared one is enough. Exactly one
      // of NUEVO and VIEJO may be present, or old and new structure would be mixed.
      Table t = Table::open(files(), path, OpenMode::shared, env);
      EXPECT_EQ(t.structure().find("NUEVO").has_value(), c.ends_new);
      EXPECT_EQ(t.structure().find("VIEJO").has_value(), !c.ends_new);
    }
    // contents() reads neither NUEVO nor VIEJO, so the same text is expected whichever structure
    // won.
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(files().list("C:\\data", "*~*").size(), 0u);
    // Both files go, so make() starts afresh for the next point even after a case that kept the
    // new structure.
    files().remove_file(path);
    files().remove_file("C:\\data\\clientes.fpt");
  }
}
#endif

}  // namespace

namespace {

// A character column cut or widened: plain ASCII bytes move as they are, other texts through
// their values; either way each row holds its old text's bytes, cut or padded with blanks.
TEST_F(Structures, ResizedCharacterColumnsKeepTheirBytesCutOrPadded) {
  // The accented name has 11 characters and is already cut to 10 when stored. The last name needs
  // its explicit length of 8, because a plain literal would end at the zero byte.
  const std::vector<std::string> names{"plain",      "Ñandú ácido", "",
                                       "ten chars!", "two  ",       std::string("nul\0byte", 8)};
  for (const int width : {4, 10, 25}) {
    {
      Table t = Table::create(
          files(), path,
          {column("NOMBRE", FieldType::character, 10), column("CODIGO", FieldType::integer)}, env,
          true);
      for (const std::string& name : names) t.append({{"NOMBRE", name}, {"CODIGO", 7}});
    }
    Table t = open_exclusive();
    std::vector<std::string> before;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r)
      before.push_back(host::cp1252::from_utf8(t.read(r).get(0).text()));
    alter_column(t, "NOMBRE", column("NOMBRE", FieldType::character, width));
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      std::string expected = before[r - 1];
      // For the row "plain", width 4 leaves "plai", 10 changes nothing and 25 adds 15 blanks to
      // the ten stored bytes.
      expected.resize(static_cast<std::size_t>(width), ' ');
      EXPECT_EQ(t.read(r).raw(0), expected) << "width " << width << ", row " << r;
      // CODIGO lies behind the resized column, so its offset moves with the width and a stale
      // offset would not read 7.
      EXPECT_EQ(t.read(r).get(1).integer(), 7);
    }
  }
}

}  // namespace
