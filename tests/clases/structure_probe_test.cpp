// The in-use probe against a table that another process holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clases/structure_fixture.h"

namespace testsupport {
namespace {

class StructureProbe : public StructureFixture {
 protected:
  // The table is empty and has the columns of ARTICULOS whatever its name, because these tests
  // depend only on the name and on who has it open.
  void make(const std::string& name) {
    write_table(files(), data(name), sample_release().specs_of("ARTICULOS.DBF"), {});
  }
};

TEST_F(StructureProbe, ATableHeldByAnotherProcessIsInUse) {
  make("ARTICULOS.DBF");
  make("CLIENTES.DBF");
  {
    Holder holder(files(), data("CLIENTES.DBF"));
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(engine().hay_tablas_abiertas(kDataFolder));
    // The folder gives the same answer without its closing backslash.
    EXPECT_TRUE(engine().hay_tablas_abiertas("C:\\Velmora\\data"));
  }
  EXPECT_FALSE(engine().hay_tablas_abiertas(kDataFolder));
  // The probe must leave no alias open in the session, whether it found a table in use or not.
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(StructureProbe, AFolderWithoutTablesOrWithOnlyTheResourceTableIsFree) {
  EXPECT_FALSE(engine().hay_tablas_abiertas(kDataFolder));
  make("FOXUSER.DBF");
  Holder holder(files(), data("FOXUSER.DBF"));
  ASSERT_TRUE(holder.held());
  EXPECT_FALSE(engine().hay_tablas_abiertas(kDataFolder));
}

TEST_F(StructureProbe, TheListedTablesVariantWalksTablas) {
  ReleaseStructures release;
  release.tables = {"ARTICULOS.DBF", "FOXUSER.DBF", ""};
  // TABLAS goes to the program folder, which is the default folder, while the tables it lists are
  // in the data folder, on the search path set next.
  write_structures(files(), kProgramFolder, release);
  run_.session().set_search_path(kDataFolder);
  make("ARTICULOS.DBF");
  {
    Holder holder(files(), data("ARTICULOS.DBF"));
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(engine().hay_tablas_abiertas_bkp(""));
  }
  // TABLAS has to be closed even when the walk has found a table in use.
  EXPECT_FALSE(run_.session().used("TABLAS"));
  EXPECT_FALSE(engine().hay_tablas_abiertas_bkp(""));
}

}  // namespace
}  // namespace testsupport
