// The wizard's log view fed through the real widget (Qt offscreen): 5,000 lines against 1,000
// lines, each run on a fresh wizard and log. Counter "ratio" is the time of 5,000 lines over the
// time of 1,000 (5 when the view grows linearly). Not run by CTest:
//   build/bench/wizard_log_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <memory>
#include <string>

#include "clases/app.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "wizard/update5.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPrograma = "C:\\Velmora\\";

// Seconds to log `lines` lines through a new wizard's registrar_log.
double feed(int lines) {
  testsupport::TestHost test_host;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run(test_host.host(), dialogs);
  run.tool = std::make_unique<velmora::herramientas>(run);
  run.oapp = std::make_unique<velmora::app>(run);
  test_host.host().files().make_folders(kPrograma);
  velmora::frmUPDATE form(run);
  form.carpeta_actual_sistema(kPrograma);
  const auto start = Clock::now();
  for (int i = 0; i < lines; ++i)
    form.registrar_log("Paso " + std::to_string(i) +
                       ": se descargo el archivo de componentes y se instalo correctamente");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LogView(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small = feed(1'000);
    large = feed(5'000);
    state.SetIterationTime(small + large);
  }
  state.counters["lines_1000_s"] = small;
  state.counters["lines_5000_s"] = large;
  state.counters["ratio"] = large / small;
}

BENCHMARK(BM_LogView)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  testsupport::use_offscreen_qt();
  int qt_argc = 1;
  char name[] = "wizard_log_bench";
  char* qt_argv[] = {name, nullptr};
  QApplication qt(qt_argc, qt_argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
