/*
 * Pits two processes against one table file to check what each may open, lock, write and append
 * while the other holds on. In the tests built on OtherProcess a pair of pipes keeps the order:
 * the parent goes on only after the child has reported, and the child leaves only when told. The
 * last two tests instead fork a plain child that writes rows and hands back its result as an exit
 * status.
 */
#include <chrono>
#include <optional>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "host/files.h"
#include "table_fixture.h"

namespace {

using namespace xbase;
using xbase_test::column;
using xbase_test::expect_condition;
using Clock = std::chrono::steady_clock;

// Another process that opens the table, optionally locks one record (or the whole file), and
// holds on until told.
class OtherProcess {
 public:
  static constexpr std::uint32_t whole_file = ~std::uint32_t{0};

  // A record_to_lock of 0 locks nothing. The constructor returns only after the child has tried
  // its open and lock, so ok() is settled and the hold is in place for the caller's next
  // statement.
  OtherProcess(const host::FileSystem& files, const Environment& env, OpenMode mode,
               std::uint32_t record_to_lock) {
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      char c = 'x';
      // Declared outside the try block so that the table, and its lock, outlive it while the child
      // blocks on the read below.
      std::optional<Table> table;
      try {
        table.emplace(Table::open(files, "C:\\data\\shared.dbf", mode, env));
        if (record_to_lock == whole_file) {
          if (!table->lock_file()) c = 'n';
        } else if (record_to_lock != 0 && !table->lock_record(record_to_lock)) {
          c = 'n';
        }
      } catch (...) {
        c = 'e';
      }
      (void)!write(ready[1], &c, 1);
      (void)!read(done[0], &c, 1);
      // Skips the destructors and exit handlers the child copied from the test process.
      _exit(0);
    }
    // With this copy of the write end closed, a child that dies before reporting gives end of
    // file, so c stays 0 and ok_ false instead of the read blocking.
    close(ready[1]);
    close(done[0]);
    done_ = done[1];
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    ok_ = c == 'x';
  }
  ~OtherProcess() { finish(); }
  void finish() {
    if (pid_ <= 0) return;
    char c = 'q';
    (void)!write(done_, &c, 1);
    close(done_);
    // The hold ends with the child's process, so the table is free once this returns. Clearing
    // pid_ turns the destructor's later call into a no-op.
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = 0;
  int done_ = -1;
  bool ok_ = false;
};

class Locking : public xbase_test::TableTest {
 protected:
  Locking() {
    Table t =
        Table::create(files(), "C:\\data\\shared.dbf", {column("K", FieldType::integer)}, env);
    // K equals the record number, so a value read back tells which row it came from.
    for (int i = 1; i <= 3; ++i) t.append({{"K", std::int32_t{i}}});
  }
  Table open(OpenMode mode) { return Table::open(files(), "C:\\data\\shared.dbf", mode, env); }
};

TEST_F(Locking, ATableHeldExclusivelyElsewhereCannotBeOpened) {
  OtherProcess other(files(), env, OpenMode::exclusive, 0);
  ASSERT_TRUE(other.ok());
  expect_condition(condition::file_in_use_other, [&] { open(OpenMode::exclusive); });
  const auto start = Clock::now();
  expect_condition(condition::file_in_use_other, [&] { open(OpenMode::shared); });
  // The shared open waited the environment's retries before giving up.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(env.lock_retries * env.lock_retry_ms));
  other.finish();
  EXPECT_TRUE(open(OpenMode::exclusive).exclusive());
}

TEST_F(Locking, ATableOpenSharedElsewhereCannotBeOpenedExclusively) {
  OtherProcess other(files(), env, OpenMode::shared, 0);
  ASSERT_TRUE(other.ok());
  expect_condition(condition::file_in_use_other, [&] { open(OpenMode::exclusive); });
  Table mine = open(OpenMode::shared);
  mine.go_top();
  EXPECT_EQ(mine.get("K").integer(), 1);
}

TEST_F(Locking, ARecordLockBlocksThatRecordOnly) {
  OtherProcess other(files(), env, OpenMode::shared, 2);
  ASSERT_TRUE(other.ok());
  Table mine = open(OpenMode::shared);
  EXPECT_FALSE(mine.lock_record(2));
  EXPECT_TRUE(mine.lock_record(3));
  EXPECT_TRUE(mine.lock_record(1));  // several locks at once (multilocks)
  EXPECT_FALSE(mine.lock_file());
  mine.go_to(2);
  expect_condition(condition::record_in_use_other, [&] { mine.replace("K", std::int32_t{20}); });
  mine.go_to(3);
  mine.replace("K", std::int32_t{30});
  EXPECT_TRUE(mine.record_locked(3));  // a write keeps a lock the caller took
  mine.go_to(1);
  mine.mark_deleted();
  // A record lock held elsewhere does not stop an append: the count goes from 3 to 4 while record
  // 2 is still locked.
  mine.append({{"K", std::int32_t{4}}});
  EXPECT_EQ(mine.record_count(), 4u);
  other.finish();
  EXPECT_TRUE(mine.lock_record(2));
  mine.unlock_all();
  EXPECT_TRUE(mine.lock_file());
  // unlock_all() released the record locks, so it is the file lock that covers record 2 here.
  EXPECT_TRUE(mine.record_locked(2));
}

TEST_F(Locking, AnAppendWaitsForAnotherProcesssFileLockAndThenFails) {
  Table mine = open(OpenMode::shared);
  {
    OtherProcess other(files(), env, OpenMode::shared, OtherProcess::whole_file);
    ASSERT_TRUE(other.ok());
    const auto start = Clock::now();
    expect_condition(condition::file_in_use_other, [&] { mine.append({{"K", std::int32_t{4}}}); });
    EXPECT_GE(Clock::now() - start,
              std::chrono::milliseconds(env.lock_retries * env.lock_retry_ms));
    expect_condition(condition::file_in_use_other, [&] { mine.append_blank(); });
    // The refused appends left no row behind. Leaving this block destroys other, which frees the
    // file for the append below.
    EXPECT_EQ(mine.record_count(), 3u);
  }
  mine.append({{"K", std::int32_t{4}}});
  EXPECT_EQ(mine.record_count(), 4u);
  EXPECT_EQ(mine.get("K").integer(), 4);
  // A file lock of this open's own does not stop it.
  ASSERT_TRUE(mine.lock_file());
  mine.append({{"K", std::int32_t{5}}});
  EXPECT_EQ(mine.record_count(), 5u);
}

TEST_F(Locking, AWriteElsewhereIsSeenOnceTheRecordIsLocked) {
  Table mine = open(OpenMode::shared);
  // Reads the row before the child changes it, so a copy kept by this open would be out of date by
  // the time of the lock.
  mine.go_to(2);
  EXPECT_EQ(mine.get("K").integer(), 2);
  pid_t child = fork();
  if (child == 0) {
    try {
      Table t = Table::open(files(), "C:\\data\\shared.dbf", OpenMode::shared, env);
      t.go_to(2);
      t.replace("K", std::int32_t{200});
      t.go_to(3);
      t.replace("K", std::int32_t{300});
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(mine.lock_record(2));
  EXPECT_EQ(mine.get("K").integer(), 200);
  // Locking dropped what had been read, so later rows are read afresh too.
  mine.go_to(3);
  // Reads the child's 300 and stores 301; a stale 3 would have given 4.
  mine.replace("K", mine.get("K").integer() + 1);
  mine.go_top();
  mine.go_to(3);
  EXPECT_EQ(mine.get("K").integer(), 301);
}

TEST_F(Locking, RowsAppendedByAnotherProcessAreSeenAndNumbered) {
  FieldSpec id = column("ID", FieldType::integer);
  id.autoinc_step = 1;
  Table::create(files(), "C:\\data\\log.dbf", {id}, env, true);
  Table mine = Table::open(files(), "C:\\data\\log.dbf", OpenMode::shared, env);
  mine.append_blank();
  pid_t child = fork();
  if (child == 0) {
    try {
      Table t = Table::open(files(), "C:\\data\\log.dbf", OpenMode::shared, env);
      for (int i = 0; i < 50; ++i) t.append_blank();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  // Competes with the child for row positions and ID numbers. With the row added before the fork,
  // 1 + 50 + 50 = 101 rows must result.
  for (int i = 0; i < 50; ++i) mine.append_blank();
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mine.record_count(), 101u);
  // Indexed by ID, so slot 0 stays unused. Since there are 101 rows, IDs within 1 to 101 without
  // repeats also mean that no number was skipped.
  std::vector<bool> seen(102, false);
  for (mine.go_top(); !mine.eof(); mine.skip()) {
    const int id_value = mine.get("ID").integer();
    ASSERT_TRUE(id_value >= 1 && id_value <= 101);
    EXPECT_FALSE(seen[static_cast<std::size_t>(id_value)]) << "duplicate " << id_value;
    seen[static_cast<std::size_t>(id_value)] = true;
  }
}

}  // namespace
