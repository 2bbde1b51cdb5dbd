// One run that times, on the same 1,000,000 keys:
//   building a tag on a DBF table            against std::sort of the key strings
//   100,000 random seeks on that tag          against the same lookups in a std::map
//   the same seeks with the table open shared (the index file's locks and checks)
// and reports the ratios as counters ("build_vs_sort", "seek_vs_map", "shared_seek_vs_map").
// Not run by CTest:
//   build/bench/xbase_index_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "fixtures/test_host.h"
#include "xbase/cdx/table_index.h"
#include "xbase/table.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string random_key(std::mt19937& rng) {
  std::string key(12, ' ');
  for (char& c : key) c = static_cast<char>('A' + rng() % 26);
  return key;
}

void BM_IndexRatios(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  testsupport::TestHost host;
  xbase::Environment env = xbase::Environment::working();
  env.exclusive = true;
  const host::FileSystem& files = host.host().files();
  xbase::Table table = xbase::Table::create(
      files, "C:\\bench.dbf",
      {{"NOMBRE", xbase::FieldType::character, 12}, {"IMPORTE", xbase::FieldType::numeric, 12, 2}},
      env, true);
  std::mt19937 rng(42);
  std::vector<std::string> keys;
  keys.reserve(rows);
  for (std::uint32_t i = 0; i < rows; ++i) {
    keys.push_back(random_key(rng));
    table.append({{"NOMBRE", xbase::Value(keys.back())},
                  {"IMPORTE", xbase::Value(xbase::Decimal(static_cast<std::int64_t>(i)))}});
  }
  auto index = xbase::TableIndex::attach(table);
  std::vector<std::string> probes;
  for (int i = 0; i < 100'000; ++i) probes.push_back(keys[rng() % keys.size()]);

  double build = 0, sort = 0, seek = 0, map = 0, shared_seek = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    xbase::TagSpec spec;
    spec.name = "NOMBRE";
    spec.key = "NOMBRE";
    index->create_tag(table, spec);
    build = seconds_since(start);

    std::vector<std::string> copy = keys;
    start = Clock::now();
    std::sort(copy.begin(), copy.end());
    sort = seconds_since(start);
    benchmark::DoNotOptimize(copy.data());

    index->set_order(table, "NOMBRE");
    std::uint64_t found = 0;
    start = Clock::now();
    for (const auto& probe : probes)
      found +=
          index->seek(table, xbase::Value(probe)) == xbase::SeekResult::found ? table.recno() : 0;
    seek = seconds_since(start);

    std::map<std::string, std::uint32_t> by_key;
    for (std::uint32_t i = 0; i < rows; ++i) by_key.emplace(keys[i], i + 1);
    start = Clock::now();
    for (const auto& probe : probes) {
      const auto at = by_key.find(probe);
      found += at != by_key.end() ? at->second : 0;
    }
    map = seconds_since(start);
    benchmark::DoNotOptimize(found);
  }

  // The same seeks on a shared open, where the file's locks and checks come in.
  table.close();
  xbase::Environment shared_env = env;
  shared_env.exclusive = false;
  xbase::Table shared =
      xbase::Table::open(files, "C:\\bench.dbf", xbase::OpenMode::shared, shared_env);
  auto shared_index = xbase::TableIndex::attach(shared);
  shared_index->set_order(shared, "NOMBRE");
  std::uint64_t found = 0;
  const auto start = Clock::now();
  for (const auto& probe : probes)
    found += shared_index->seek(shared, xbase::Value(probe)) == xbase::SeekResult::found
                 ? shared.recno()
                 : 0;
  shared_seek = seconds_since(start);
  benchmark::DoNotOptimize(found);
  state.counters["build_s"] = build;
  state.counters["sort_s"] = sort;
  state.counters["seek_s"] = seek;
  state.counters["map_s"] = map;
  state.counters["build_vs_sort"] = build / sort;
  state.counters["seek_vs_map"] = seek / map;
  state.counters["shared_seek_s"] = shared_seek;
  state.counters["shared_seek_vs_map"] = shared_seek / map;
}

BENCHMARK(BM_IndexRatios)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
