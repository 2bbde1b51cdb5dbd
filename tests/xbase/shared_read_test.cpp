// Reading a table in shared use while another process writes it: every row read is a row some
// writer wrote whole, and every row an index names can be read.
#include <chrono>
#include <cstdio>
#include <string>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "table_fixture.h"
#include "xbase/cdx/table_index.h"

namespace {

using namespace xbase;
using xbase_test::column;
using Clock = std::chrono::steady_clock;

constexpr auto kRace = std::chrono::milliseconds(1500);

// A child process that runs `work` (which loops) until it is stopped; it exits with 1 when
// `work` throws.
class Writer {
 public:
  template <typename Work>
  explicit Writer(Work work) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a reader that crashes takes its writer along
      try {
        work();
      } catch (...) {
        _exit(1);
      }
      _exit(2);
    }
  }
  ~Writer() { stop(); }
  // True when the writer was still at work (it had not failed).
  bool stop() {
    if (pid_ <= 0) return false;
    int status = 0;
    const bool running = waitpid(pid_, &status, WNOHANG) == 0;
    if (running) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = 0;
    return running;
  }

 private:
  pid_t pid_ = 0;
};

// A tag of that name on that key, built over the table's rows.
void tag_on(Table& t, const std::string& key) {
  TagSpec tag;
  tag.name = key;
  tag.key = key;
  TableIndex::attach(t)->create_tag(t, tag);
}

class SharedRead : public xbase_test::TableTest {
 protected:
  SharedRead() { env.lock_retry_ms = 1; }
};

// Rows wide enough that each one straddles the file's pages, rewritten whole with one letter.
constexpr int kWideFields = 16;
constexpr int kWideWidth = 250;
constexpr std::uint32_t kWideRows = 48;

std::vector<Assignment> letters(char letter) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kWideFields; ++i) out.push_back("F" + std::to_string(i));
    return out;
  }();
  std::vector<Assignment> row;
  for (const std::string& name : names) row.emplace_back(name, std::string(kWideWidth, letter));
  return row;
}

TEST_F(SharedRead, ARowBeingRewrittenIsReadWholeOldOrWholeNew) {
  std::vector<FieldSpec> columns;
  for (int i = 0; i < kWideFields; ++i)
    columns.push_back(column("F" + std::to_string(i), FieldType::character, kWideWidth));
  {
    Table t = Table::create(files(), "C:\\data\\wide.dbf", columns, env);
    for (std::uint32_t i = 0; i < kWideRows; ++i) t.append(letters('A'));
  }
  Writer writer([&] {
    Table t = Table::open(files(), "C:\\data\\wide.dbf", OpenMode::shared, env);
    for (int round = 0;; ++round) {
      const char letter = static_cast<char>('A' + round % 26);
      for (std::uint32_t r = 1; r <= kWideRows; ++r) {
        t.go_to(r);
        t.replace(letters(letter));
      }
    }
  });
  Table reader = Table::open(files(), "C:\\data\\wide.dbf", OpenMode::shared, env);
  int torn = 0;
  std::size_t rows = 0;
  for (const auto end = Clock::now() + kRace; Clock::now() < end;) {
    reader.scan([&](const RecordView& row) {
      const std::string_view bytes = row.bytes().substr(1);
      if (bytes.find_first_not_of(bytes[0]) != std::string_view::npos) ++torn;
      ++rows;
      return true;
    });
  }
  EXPECT_TRUE(writer.stop());
  EXPECT_EQ(torn, 0) << "of " << rows << " rows read";
}

TEST_F(SharedRead, RowsAnIndexNamesAreReadEvenWhenAppendedAfterTheCount) {
  {
    Table t = Table::create(
        files(), "C:\\data\\grow.dbf",
        {column("K", FieldType::integer), column("T", FieldType::character, 12)}, env);
    t.append({{"K", std::int32_t{0}}, {"T", std::string("row 0")}});
    tag_on(t, "K");
  }
  Writer writer([&] {
    Table t = Table::open(files(), "C:\\data\\grow.dbf", OpenMode::shared, env);
    auto index = TableIndex::attach(t);
    // Keys that sort last, so a walk meets rows appended after it counted them.
    for (std::int32_t k = 1;; ++k) {
      t.append({{"K", k}, {"T", "row " + std::to_string(k)}});
      usleep(500);
    }
  });
  Table reader = Table::open(files(), "C:\\data\\grow.dbf", OpenMode::shared, env);
  auto index = TableIndex::attach(reader);
  index->set_order(reader, "K");
  int wrong = 0;
  std::size_t rows = 0;
  for (const auto end = Clock::now() + kRace; Clock::now() < end;) {
    for (reader.go_top(); !reader.eof() && Clock::now() < end; reader.skip()) {
      const std::string expected = "row " + std::to_string(reader.get("K").integer());
      if (reader.get("T").text().substr(0, expected.size()) != expected) ++wrong;
      ++rows;
    }
  }
  EXPECT_TRUE(writer.stop());
  EXPECT_GT(reader.record_count(), 1u);
  EXPECT_EQ(wrong, 0) << "of " << rows << " rows read";
}

TEST_F(SharedRead, SeeksFindTheKeysThatStayWhileOthersChangeAroundThem) {
  // Rows 1 to 400 keep their keys; the writer adds and renames rows among them, splitting and
  // joining the tag's pages under the reader.
  constexpr std::uint32_t kStable = 400;
  auto stable_key = [](std::uint32_t r) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05u", r * 10);
    return std::string(key);
  };
  {
    Table t = Table::create(files(), "C:\\data\\keys.dbf",
                            {column("NOMBRE", FieldType::character, 12)}, env);
    for (std::uint32_t r = 1; r <= kStable; ++r) t.append({{"NOMBRE", stable_key(r)}});
    tag_on(t, "NOMBRE");
  }
  Writer writer([&] {
    Table t = Table::open(files(), "C:\\data\\keys.dbf", OpenMode::shared, env);
    auto index = TableIndex::attach(t);
    for (std::uint32_t i = 0;; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "K%05u", (i * 7919) % (kStable * 10));
      if (i % 3 == 0 || t.record_count() == kStable) {
        t.append({{"NOMBRE", std::string(key) + "x"}});
      } else {
        t.go_to(kStable + 1 + i % (t.record_count() - kStable));
        t.replace("NOMBRE", std::string(key) + "y");
      }
    }
  });
  Table reader = Table::open(files(), "C:\\data\\keys.dbf", OpenMode::shared, env);
  auto index = TableIndex::attach(reader);
  index->set_order(reader, "NOMBRE");
  env.exact = true;
  int missed = 0;
  std::size_t seeks = 0;
  for (const auto end = Clock::now() + kRace; Clock::now() < end;) {
    for (std::uint32_t r = 1; r <= kStable; r += 7, ++seeks) {
      if (index->seek(reader, Value(stable_key(r))) != SeekResult::found || reader.recno() != r)
        ++missed;
    }
  }
  EXPECT_TRUE(writer.stop());
  EXPECT_GT(reader.record_count(), kStable);
  EXPECT_EQ(missed, 0) << "of " << seeks << " seeks";
}

}  // namespace
