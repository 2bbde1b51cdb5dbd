// The table engine against its yardsticks, each ratio measured within one benchmark run:
//   scan      a full walk of a 1,000,000-row table against read() of the same file, reading
//             the first field's bytes (the record layer) and decoding every field into values
//   append    50,000 appended rows against python3-dbf appending the same rows
//   add column to a 1,000,000-row table against copying the file
// Counters: "ratio" is engine speed over yardstick speed for scan and append, and engine time
// over yardstick time for the column. Not run by CTest:
//   build/bench/xbase_tables_bench --benchmark_counters_tabular=true
//   build/bench/xbase_tables_bench --benchmark_filter=FullScanDecoded   (one benchmark)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "host/files.h"
#include "xbase/structure_change.h"
#include "xbase/table.h"

namespace {

using namespace xbase;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t big_rows = 1'000'000;
constexpr int append_rows = 50'000;

// A scratch drive C: for the run.
struct Scratch {
  std::string root;
  host::FileSystem files;
  Environment env = Environment::working();
  Scratch() : root(make_root()), files({{'C', root}}, "C:\\") {}
  ~Scratch() { std::system(("rm -rf '" + root + "'").c_str()); }
  static std::string make_root() {
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    return mkdtemp(pattern);
  }
};

Scratch& scratch() {
  static Scratch s;  // one scratch folder for the whole benchmark program
  return s;
}

// Ten mixed fields in the shape of the product's tables (152 bytes a row).
std::vector<FieldSpec> ten_fields() {
  auto col = [](const char* name, FieldType type, int width = 0, int decimals = 0) {
    FieldSpec f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
  };
  return {col("CODIGO", FieldType::character, 10),    col("NOMBRE", FieldType::character, 40),
          col("DOMICILIO", FieldType::character, 50), col("IMPORTE", FieldType::numeric, 14, 2),
          col("CANTIDAD", FieldType::integer),        col("FECHA", FieldType::date),
          col("ACTIVO", FieldType::logical),          col("PRECIO", FieldType::currency),
          col("ALTA", FieldType::datetime),           col("FACTOR", FieldType::double_, 0, 4)};
}

std::vector<Assignment> row_values(int i) {
  return {{"CODIGO", std::to_string(i % 99991)},
          {"NOMBRE", "Cliente " + std::to_string(i)},
          {"DOMICILIO", "Calle " + std::to_string(i % 500)},
          {"IMPORTE", Decimal::from_parts(i * 137 % 1000000, 2)},
          {"CANTIDAD", std::int32_t{i % 1000}},
          {"FECHA", Date{2026, 1 + i % 12, 1 + i % 28}},
          {"ACTIVO", i % 3 == 0},
          {"PRECIO", Decimal::from_parts(i % 100000, 4)},
          {"ALTA", DateTime::from_parts(Date{2025, 6, 1 + i % 28}, i % 24, i % 60, i % 60)},
          {"FACTOR", 0.25 * (i % 7)}};
}

const char* big_table() {
  static bool made = false;
  if (!made) {
    Table t = Table::create(scratch().files, "C:\\big.dbf", ten_fields(), scratch().env, true);
    for (std::uint32_t i = 0; i < big_rows; ++i) t.append(row_values(static_cast<int>(i)));
    made = true;
  }
  return "C:\\big.dbf";
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long max_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double read_whole_file(const std::string& native) {
  const auto start = Clock::now();
  int fd = ::open(native.c_str(), O_RDONLY);
  std::vector<char> buffer(64 * 1024);
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
    total += static_cast<std::size_t>(n);
  ::close(fd);
  benchmark::DoNotOptimize(total);
  return seconds_since(start);
}

// Walks every row and reads every field's stored bytes: the record layer's own cost.
void BM_FullScan(benchmark::State& state) {
  const std::string path = big_table();
  const std::string native = scratch().files.native(path);
  double engine = 0, raw = 0, loop = 0;
  long rss_growth = 0;
  for (auto _ : state) {
    raw += read_whole_file(native);
    const long rss_before = max_rss_kb();
    const auto start = Clock::now();
    Table t = Table::open(scratch().files, path, OpenMode::shared, scratch().env);
    std::size_t rows = 0;
    std::size_t bytes = 0;
    t.scan([&](const RecordView& row) {
      bytes += row.raw(0).size();
      ++rows;
      return true;
    });
    benchmark::DoNotOptimize(bytes);
    engine += seconds_since(start);
    // The same walk written as a go_top()/skip() loop.
    const auto loop_start = Clock::now();
    for (t.go_top(); !t.eof(); t.skip()) bytes += t.view().raw(0).size();
    benchmark::DoNotOptimize(bytes);
    loop += seconds_since(loop_start);
    rss_growth = std::max(rss_growth, max_rss_kb() - rss_before);
    if (rows != big_rows) state.SkipWithError("row count");
    state.SetIterationTime(seconds_since(start));
  }
  state.counters["ratio"] = raw / engine;  // engine speed over read() speed
  state.counters["loop_ratio"] = raw / loop;
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
}

// The same walk in shared use decoding every field of every row into values (one value per
// field, reused from row to row as a caller that keeps a row does), and the same through a
// go_top()/skip() loop that decodes each field on its own.
void BM_FullScanDecoded(benchmark::State& state) {
  const std::string path = big_table();
  const std::string native = scratch().files.native(path);
  double raw = 0, decoded = 0, loop = 0;
  for (auto _ : state) {
    raw += read_whole_file(native);
    auto start = Clock::now();
    Table t = Table::open(scratch().files, path, OpenMode::shared, scratch().env);
    std::vector<Value> values;
    std::size_t rows = 0;
    t.scan([&](const RecordView& row) {
      row.get_all(values);
      benchmark::DoNotOptimize(values.data());
      ++rows;
      return true;
    });
    decoded += seconds_since(start);
    state.SetIterationTime(seconds_since(start));
    start = Clock::now();
    const std::size_t fields = t.structure().size();
    values.assign(fields, Value());
    for (t.go_top(); !t.eof(); t.skip()) {
      const RecordView row = t.view();
      for (std::size_t i = 0; i < fields; ++i) row.get(i, values[i]);
      benchmark::DoNotOptimize(values.data());
    }
    loop += seconds_since(start);
    if (rows != big_rows) state.SkipWithError("row count");
  }
  state.counters["ratio"] = raw / decoded;  // decoding walk speed over read() speed
  state.counters["loop_ratio"] = raw / loop;
  state.counters["read_ms"] = raw / state.iterations() * 1e3;
}

constexpr const char* python_appender = R"PY(
import sys, time, dbf, datetime, decimal
t = dbf.Table(sys.argv[1], 'codigo C(10); nombre C(40); domicilio C(50); importe N(14,2); cantidad I; '
              'fecha D; activo L; precio Y; alta T; factor B', dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
rows = int(sys.argv[2])
start = time.perf_counter()
for i in range(rows):
    t.append((str(i % 99991), 'Cliente %d' % i, 'Calle %d' % (i % 500),
              decimal.Decimal(i * 137 % 1000000) / 100, i % 1000,
              datetime.date(2026, 1 + i % 12, 1 + i % 28), i % 3 == 0, decimal.Decimal(i % 100000) / 10000,
              datetime.datetime(2025, 6, 1 + i % 28, i % 24, i % 60, i % 60), 0.25 * (i % 7)))
t.close()
print(time.perf_counter() - start)
)PY";

void BM_Append(benchmark::State& state) {
  Scratch& s = scratch();
  s.files.write_file("C:\\append.py", python_appender);
  double python = 0, engine = 0;
  for (auto _ : state) {
    FILE* pipe = popen(("/usr/bin/python3 " + s.files.native("C:\\append.py") + " " +
                        s.files.native("C:\\bypython.dbf") + " " + std::to_string(append_rows))
                           .c_str(),
                       "r");
    char line[64] = {0};
    if (pipe == nullptr || fgets(line, sizeof line, pipe) == nullptr)
      state.SkipWithError("python3-dbf");
    if (pipe) pclose(pipe);
    python += std::atof(line);
    s.files.remove_file("C:\\bypython.dbf");
    ::sync();

    const auto start = Clock::now();
    {
      Table t = Table::create(s.files, "C:\\byengine.dbf", ten_fields(), s.env, true);
      for (int i = 0; i < append_rows; ++i) t.append(row_values(i));
    }
    const double took = seconds_since(start);
    engine += took;
    state.SetIterationTime(took);
  }
  state.counters["ratio"] = python / engine;  // times faster per row than python3-dbf
  state.counters["engine_us_per_row"] = engine / state.iterations() / append_rows * 1e6;
}

void BM_AddColumn(benchmark::State& state) {
  Scratch& s = scratch();
  const std::string path = big_table();
  double copy = 0, change = 0;
  for (auto _ : state) {
    s.files.copy_file(path, "C:\\alter.dbf", true);
    // Each side starts with no dirty pages of the other waiting to be written.
    ::sync();
    auto start = Clock::now();
    s.files.copy_file("C:\\alter.dbf", "C:\\copy.dbf", true);
    copy += seconds_since(start);
    ::sync();
    start = Clock::now();
    {
      Table t = Table::open(s.files, "C:\\alter.dbf", OpenMode::exclusive, s.env);
      FieldSpec extra;
      extra.name = "NUEVO";
      extra.type = FieldType::numeric;
      extra.width = 10;
      extra.decimals = 2;
      add_column(t, extra);
    }
    const double took = seconds_since(start);
    change += took;
    state.SetIterationTime(took);
  }
  state.counters["ratio"] = change / copy;  // times the file copy
}

BENCHMARK(BM_FullScan)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScanDecoded)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddColumn)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
