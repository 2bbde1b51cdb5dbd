// Upgrading 20 tables of 100,000 rows (one added column, one widened column, two tags built
// again per table) against copying the same files. Prints the ratio of the two medians.
// A shop's machine has few cores; run it pinned, side by side:
//   taskset -c 0-3 build/bench/structure_engine_bench   # four cores
//   taskset -c 0 build/bench/structure_engine_bench     # one core
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "clases/dbf.h"
#include "clases/dbf_etiquetas.h"
#include "fixtures/release_builder.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/host.h"
#include "run_context.h"
#include "timing.h"
#include "ui/scripted_dialogs.h"
#include "xbase/session.h"
#include "xbase/structure_change.h"
#include "xbase/table.h"

namespace {

using testsupport::ReferenceColumn;
using testsupport::ReferenceTag;
using testsupport::ReleaseStructures;
using xbase::Value;

constexpr int kTables = 20;
constexpr int kRows = 100'000;
constexpr const char* kPristine = "C:\\bench\\pristine\\";
constexpr const char* kData = "C:\\bench\\data\\";
constexpr const char* kCopy = "C:\\bench\\copy\\";
constexpr const char* kRelease = "C:\\bench\\release\\";

std::string table_name(int i) {
  return "T" + std::to_string(100 + i) + ".DBF";
}

ReleaseStructures release() {
  ReleaseStructures r;
  for (int i = 0; i < kTables; ++i) {
    const std::string t = table_name(i);
    r.tables.push_back(t);
    r.columns.push_back({t, "ID", "I", 4, 0, 0});
    r.columns.push_back({t, "NOMBRE", "C", 40, 0, 0});  // installed 30 wide
    r.columns.push_back({t, "MONTO", "N", 12, 2, 0});
    r.columns.push_back({t, "FECHA", "D", 8, 0, 0});
    r.columns.push_back({t, "NUEVO", "C", 10, 0, 0});                   // not installed
    r.tags.push_back({t, "NOMBRE", "UPPER(NOMBRE)", "", "SPANISH"});    // installed on NOMBRE
    r.tags.push_back({t, "ID", "STR(ID,10)", "MONTO > 0", "MACHINE"});  // installed on ID
  }
  return r;
}

xbase::StructureChange widen_and_add() {
  xbase::StructureChange change;
  change.alter.push_back(
      {"NOMBRE",
       xbase::FieldSpec{.name = "NOMBRE", .type = xbase::FieldType::character, .width = 40}});
  change.add.push_back(
      xbase::FieldSpec{.name = "NUEVO", .type = xbase::FieldType::character, .width = 10});
  return change;
}

using benchtiming::median;
using benchtiming::seconds;

struct Bench {
  testsupport::TestHost test_host;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run{test_host.host(), dialogs};
  std::vector<double> copy_seconds, upgrade_seconds;

  Bench() {
    run.tool = std::make_unique<velmora::herramientas>(run);
    run.tool->seteo();
    host::FileSystem& files = test_host.host().files();
    for (const char* folder : {kPristine, kData, kCopy, kRelease}) files.make_folders(folder);
    testsupport::write_structures(files, kRelease, release());
    testsupport::write_settings(files, std::string(kPristine) + "PARAMETROS.DBF", {});
    for (int i = 0; i < kTables; ++i) build_table(std::string(kPristine) + table_name(i));
  }

  void build_table(const std::string& path) {
    xbase::FieldSpec id{.name = "ID", .type = xbase::FieldType::integer, .width = 4};
    xbase::FieldSpec nombre{.name = "NOMBRE", .type = xbase::FieldType::character, .width = 30};
    xbase::FieldSpec monto{
        .name = "MONTO", .type = xbase::FieldType::numeric, .width = 12, .decimals = 2};
    xbase::FieldSpec fecha{.name = "FECHA", .type = xbase::FieldType::date, .width = 8};
    velmora::estructuras::tabla_indexada table(run.session(), path, {id, nombre, monto, fecha},
                                               "BUILD");
    for (int r = 1; r <= kRows; ++r) {
      table.tabla().append({{"ID", Value(r)},
                            {"NOMBRE", Value("Cliente numero " + std::to_string(r * 7919 % kRows))},
                            {"MONTO", Value(xbase::Decimal::from_parts(r % 5000 - 1000, 2))},
                            {"FECHA", Value(xbase::Date{2026, 1 + r % 12, 1 + r % 28})}});
    }
    velmora::estructuras::indice_referencia tag;
    tag.tag = "NOMBRE";
    tag.key = "NOMBRE";
    tag.collate = "MACHINE";
    table.construir_etiqueta(tag);
    tag.tag = "ID";
    tag.key = "ID";
    table.construir_etiqueta(tag);
  }

  // Runs `step` on each table of the data folder; the sum of the times it reports.
  template <typename Step>
  double each_table(Step step) {
    double total = 0;
    for (int i = 0; i < kTables; ++i) {
      velmora::estructuras::tabla_indexada table(run.session(), std::string(kData) + table_name(i),
                                                 "STEP", true);
      total += step(table);
    }
    return total;
  }

  void reset(const char* target) {
    host::FileSystem& files = test_host.host().files();
    files.remove_folder(target, true);
    files.make_folders(target);
    for (const host::DirEntry& e : files.list(kPristine, "*.*")) {
      files.copy_file(std::string(kPristine) + e.name, std::string(target) + e.name, true);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  benchmark::RegisterBenchmark("CopyTableFiles",
                               [&](benchmark::State& state) {
                                 for (auto _ : state) {
                                   const double s = seconds([&] { bench.reset(kCopy); });
                                   bench.copy_seconds.push_back(s);
                                   state.SetIterationTime(s);
                                 }
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("UpgradeTables",
                               [&](benchmark::State& state) {
                                 for (auto _ : state) {
                                   bench.reset(kData);
                                   velmora::dbf engine(bench.run);
                                   const double s = seconds([&] {
                                     engine.actualizar_estructuras_tablas(kData, kRelease, true);
                                   });
                                   bench.upgrade_seconds.push_back(s);
                                   state.SetIterationTime(s);
                                 }
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  // Where the upgrade's time goes: the rewrite of each table, and the two tags built again.
  benchmark::RegisterBenchmark("RewriteTablesOnly",
                               [&](benchmark::State& state) {
                                 for (auto _ : state) {
                                   bench.reset(kData);
                                   state.SetIterationTime(bench.each_table([](auto& table) {
                                     table.borrar_indice();
                                     return seconds([&] { table.tabla().alter(widen_and_add()); });
                                   }));
                                 }
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("BuildTwoTagsOnly",
                               [&](benchmark::State& state) {
                                 for (auto _ : state) {
                                   bench.reset(kData);
                                   state.SetIterationTime(bench.each_table([](auto& table) {
                                     table.borrar_indice();
                                     return seconds([&] {
                                       for (const ReferenceTag& t : release().tags_of("T100.DBF")) {
                                         velmora::estructuras::indice_referencia tag;
                                         tag.tag = t.tag;
                                         tag.key = t.key;
                                         tag.filter = t.filter;
                                         tag.collate = t.collate;
                                         table.construir_etiqueta(tag);
                                       }
                                     });
                                   }));
                                 }
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double copy = median(bench.copy_seconds);
  if (copy > 0 && !bench.upgrade_seconds.empty()) {
    std::printf("upgrade / copy = %.2f\n", median(bench.upgrade_seconds) / copy);
  }
  return 0;
}
