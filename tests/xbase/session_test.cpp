/*
 * Drives a Session from bare names to open tables: names are resolved to files, files are opened
 * in numbered work areas, and aliases find them again. Tables are first written to disk directly,
 * then reached through the session, except for cursors and the table that the session creates
 * itself. The last test puts two sessions side by side to show that each keeps its own
 * environment.
 */
#include "xbase/session.h"
#include "host/files.h"
#include "table_fixture.h"

namespace {

using namespace xbase;
using xbase_test::column;
using xbase_test::expect_condition;

// By default the opened table becomes the selected one, and opening a file that is already open is
// refused unless again is set.
OpenOptions as(std::string alias, bool again = false, bool select = true) {
  OpenOptions o;
  o.alias = std::move(alias);
  o.again = again;
  o.select = select;
  return o;
}

class Sessions_ : public xbase_test::TableTest {
 protected:
  void make(const char* path) {
    Table t = Table::create(files(), path, {column("K", FieldType::integer)}, env);
    t.append({{"K", std::int32_t{1}}});
  }
};

TEST_F(Sessions_, BareNamesResolveThroughTheDefaultFolderThenThePath) {
  files().make_folders("C:\\Velmora\\data");
  files().make_folders("C:\\other");
  make("C:\\Velmora\\setup.dbf");
  make("C:\\Velmora\\data\\PARAMETROS.DBF");
  make("C:\\other\\parametros.dbf");
  make("C:\\other\\only.dbf");
  Session s(files(), env);
  s.set_default_folder("C:\\Velmora");
  // The first entry is relative and is taken under the default folder. It also comes before
  // C:\other, which is why "parametros" below resolves to the copy in data although both folders
  // hold one.
  s.set_search_path("data; C:\\other");
  EXPECT_EQ(s.resolve("SETUP"), "C:\\Velmora\\setup.dbf");
  EXPECT_EQ(s.resolve("parametros"), "C:\\Velmora\\data\\PARAMETROS.DBF");
  EXPECT_EQ(s.resolve("ONLY.DBF"), "C:\\other\\only.dbf");
  EXPECT_EQ(s.resolve("data\\parametros.dbf"), "C:\\Velmora\\data\\PARAMETROS.DBF");
  EXPECT_EQ(s.resolve("C:\\OTHER\\PARAMETROS"), "C:\\other\\parametros.dbf");
  expect_condition(condition::file_not_found, [&] { s.resolve("missing"); });
  s.set_search_path("");
  expect_condition(condition::file_not_found, [&] { s.resolve("only"); });
}

TEST_F(Sessions_, WorkAreasAliasesAndSelection) {
  make("C:\\data\\usuarios.dbf");
  make("C:\\data\\config.dbf");
  Session s(files(), env);
  s.set_default_folder("C:\\data");
  Table& users = s.use("usuarios");
  EXPECT_EQ(s.area_of("USUARIOS"), 1);
  EXPECT_EQ(&s.current(), &users);
  EXPECT_FALSE(users.exclusive());  // the working environment opens shared
  // Opened without selecting, so it takes area 2 while area 1 stays selected.
  s.use("config", as("cfg", false, false));
  EXPECT_EQ(s.selected_area(), 1);
  EXPECT_EQ(s.alias_of(2), "CFG");
  s.select("Cfg");
  EXPECT_EQ(s.current().name(), "config");
  expect_condition(condition::file_in_use, [&] { s.use("usuarios", as("u2")); });
  // Goes to area 3 although area 2 is selected: the open takes a free area and leaves the table in
  // the selected one alone.
  Table& again = s.use("usuarios", as("A002_X", true));
  EXPECT_EQ(s.area_of("a002_x"), 3);
  again.go_top();
  EXPECT_EQ(again.get("K").integer(), 1);
  // The again flag lifts the refusal for the file, not for the alias, which area 1 still holds.
  expect_condition(condition::alias_in_use, [&] { s.use("config", as("USUARIOS", true)); });
  s.close("usuarios");
  EXPECT_FALSE(s.used("usuarios"));
  EXPECT_EQ(s.use("config", as("C2", true)).name(), "config");
  EXPECT_EQ(s.area_of("C2"), 1);  // the lowest free work area
  expect_condition(condition::alias_not_found, [&] { s.table("nothing"); });
  // Selecting an empty area succeeds; it is asking for its table that fails.
  s.select(7);
  expect_condition(condition::no_table_open, [&] { s.current(); });
  s.close_all();
  EXPECT_TRUE(s.aliases().empty());
}

TEST_F(Sessions_, CursorsAreReplacedWhenCreatedAgain) {
  Session s(files(), env);
  Table& first = s.create_cursor("auxi_venta", {column("A", FieldType::integer)});
  first.append_blank();
  // The alias matches without regard to case, so this takes the place of the first cursor and its
  // row instead of adding a second alias.
  Table& second = s.create_cursor("AUXI_VENTA", {column("B", FieldType::character, 3)});
  EXPECT_EQ(s.aliases(), std::vector<std::string>{"AUXI_VENTA"});
  EXPECT_EQ(second.record_count(), 0u);
  EXPECT_TRUE(second.structure().find("B"));
}

TEST_F(Sessions_, CreatedTablesOpenExclusivelyAndTheEnvironmentIsPerSet) {
  xbase::Sessions sets(files());
  Session& main = sets.current();
  const int other = sets.create();
  EXPECT_TRUE(sets.set_current(other));
  // A refused number leaves the current set as it was.
  EXPECT_FALSE(sets.set_current(99));
  EXPECT_EQ(sets.current_number(), other);
  Session& mine = sets.current();
  mine.environment() = Environment::working();
  EXPECT_FALSE(main.environment().deleted_hidden);  // platform default in the other set
  mine.set_default_folder("C:\\data");
  Table& t = mine.create_table("nueva", {column("K", FieldType::integer)});
  EXPECT_TRUE(t.exclusive());
  EXPECT_EQ(t.path(), "C:\\data\\nueva.dbf");
  t.append_blank();
  t.mark_deleted();
  t.go_top();
  EXPECT_TRUE(t.eof());  // hidden by this set's environment
  // The open table follows its session's environment as it changes: the same go_top() that ended
  // at eof now stops on the deleted row, with no reopening.
  mine.environment().deleted_hidden = false;
  t.go_top();
  EXPECT_FALSE(t.eof());
  // Releases the set that is current, which makes set 1 current again; mine and t are not used
  // after this.
  sets.release(other);
  EXPECT_EQ(sets.current_number(), 1);
}

}  // namespace
