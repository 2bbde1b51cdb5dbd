// The in-use probe against a table that another process holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clases/structure_fixture.h"

namespace testsupport {
namespace {

class StructureProbe : public StructureFixture {
 protected:
  void make(const std::string& name) {
    write_table(files(), data(name), sample_release().specs_of("ARTICULOS.DBF"), {});
  }
};

// Another process that holds a table open (shared, as the product does) until released.
class Holder {
 public:
  Holder(const host::FileSystem& files, const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      int status = 1;
      try {
        const xbase::Environment env;
        xbase::Table table = xbase::Table::open(files, path, xbase::OpenMode::shared, env);
        char byte = 1;
        if (::write(ready[1], &byte, 1) == 1 && ::read(release[0], &byte, 1) >= 0) status = 0;
      } catch (...) {
      }
      ::_exit(status);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    held_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~Holder() {
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST_F(StructureProbe, ATableHeldByAnotherProcessIsInUse) {
  make("ARTICULOS.DBF");
  make("CLIENTES.DBF");
  {
    Holder holder(files(), data("CLIENTES.DBF"));
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(engine().hay_tablas_abiertas(kDataFolder));
    EXPECT_TRUE(engine().hay_tablas_abiertas("C:\\Velmora\\data"));
  }
  EXPECT_FALSE(engine().hay_tablas_abiertas(kDataFolder));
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
  write_structures(files(), kProgramFolder, release);
  run_.session().set_search_path(kDataFolder);
  make("ARTICULOS.DBF");
  {
    Holder holder(files(), data("ARTICULOS.DBF"));
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(engine().hay_tablas_abiertas_bkp(""));
  }
  EXPECT_FALSE(run_.session().used("TABLAS"));
  EXPECT_FALSE(engine().hay_tablas_abiertas_bkp(""));
}

}  // namespace
}  // namespace testsupport
