// The sales figures of a year (calcular_venta) on 200,000 sales with 600,000 lines, against a
// walk of the same two tables that decodes every field of every row, both in shared use as the
// product's screens open them. Counter "ratio" is the figures' time over the walk's time. Not
// run by CTest:
//   build/bench/business_sales_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "clases/app.h"
#include "fixtures/business_builder.h"
#include "fixtures/test_host.h"
#include "formularios.h"
#include "herramientas.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/table.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::day;

constexpr const char* kDatos = "C:\\datos";
constexpr int kSales = 200'000;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string amount(long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, cents % 100);
  return text;
}

// A year of a shop's documents in date order: invoices A and B, tickets, credit and debit notes,
// collections and quotes, paid in cash, by card, cheque, transfer or on account; three lines
// each, now and then cancelled or not adding up.
testsupport::Sale sale(std::size_t i) {
  static const char* const talones[] = {"FA", "FA", "FA", "FA", "FA", "FA", "TK", "TK",
                                        "NC", "ND", "RC", "RC", "PR", "FX", "TC", "FA"};
  testsupport::Sale s;
  const auto n = static_cast<long>(i);
  s.fecha = xbase::Date::from_julian(day(2026, 1, 1).julian() +
                                     static_cast<std::int32_t>(i * 365 / kSales));
  s.talon = talones[i % 16];
  s.codigo = std::to_string(10'000'000 + i);
  s.razon = "Cliente " + std::to_string(i % 977);
  s.anulado = i % 53 == 0;
  s.dgi = std::string(i % 3 == 0 ? "A" : "B") + "0001-" + std::to_string(10'000'000 + i);
  s.print = i % 4 != 0;
  s.caenum = i % 5 == 0 ? "71234567890123" : "";
  long total = 0;
  for (int l = 0; l < 3; ++l) {
    const long importe = 500 + (n * 37 + l * 101) % 20'000;
    total += importe;
    s.lineas.push_back({.articulo = "A" + std::to_string((i + static_cast<std::size_t>(l)) % 5000),
                        .importe = amount(importe),
                        .cantidad = std::to_string(1 + l),
                        .realcon = amount(l == 2 ? 0 : importe / (3 + l))});
  }
  if (i % 41 == 0) total += 100;  // lines that do not add up to the header
  s.total = amount(total);
  switch (i % 6) {
    case 0:
      s.iefectivo = s.total;
      break;
    case 1:
      s.itarjeta = s.total;
      break;
    case 2:
      s.iefectivo = amount(total / 2);
      s.ibanco = amount(total - total / 2);
      break;
    case 3:
      s.icheque = amount(total);
      break;
    case 4:
      s.imercado = amount(total);
      break;
    default:
      s.condventa = "2";  // on account
  }
  return s;
}

struct Bench {
  testsupport::TestHost test_host;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run{test_host.host(), dialogs};

  Bench() {
    run.tool = std::make_unique<velmora::herramientas>(run);
    run.oapp = std::make_unique<velmora::app>(run);
    run.tool->seteo();
    run.session().set_default_folder(kDatos);
    testsupport::BusinessTables tables(test_host.host().files(), kDatos);
    tables.standard_sales_types();
    tables.sales(kSales, sale);
  }

  // Every field of every row of a table, walked in record order.
  double decoded_walk(const char* name) {
    const auto start = Clock::now();
    xbase::Table t =
        xbase::Table::open(test_host.host().files(), std::string(kDatos) + "\\" + name + ".dbf",
                           xbase::OpenMode::shared, run.session().environment());
    std::vector<xbase::Value> values;
    t.scan([&](const xbase::RecordView& row) {
      row.get_all(values);
      benchmark::DoNotOptimize(values.data());
      return true;
    });
    return seconds_since(start);
  }
};

void BM_SalesOfAYear(benchmark::State& state) {
  static Bench bench;
  double walk = 0, figures = 0;
  int sales = 0;
  for (auto _ : state) {
    walk = bench.decoded_walk("HEADVENTAS") + bench.decoded_walk("BODYVENTAS");
    const auto start = Clock::now();
    velmora::vacio result =
        bench.run.oapp->calcular_venta(day(2026, 1, 1), day(2026, 12, 31), "01");
    figures = seconds_since(start);
    if (bench.run.oapp->error_hubo) state.SkipWithError("the figures failed");
    sales = static_cast<int>(result.propiedad("nro_ventas")->as_decimal().to_double());
    state.SetIterationTime(figures);
  }
  state.counters["walk_s"] = walk;
  state.counters["figures_s"] = figures;
  state.counters["sales"] = sales;
  state.counters["ratio"] = figures / walk;  // times the decoded walk
}

BENCHMARK(BM_SalesOfAYear)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
