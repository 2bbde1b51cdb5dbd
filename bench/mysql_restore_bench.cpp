// A verified restore of a 100 MB dump (the dump checked whole, the live database copied aside,
// then dropped and loaded) against the plain load of the same dump into an empty database,
// side by side on one private MariaDB server. The live database holds the dump's content
// before each restore, as it does when a shop restores over its own data. Prints both medians
// and the median of the ratios of each iteration's pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/mysql.h"
#include "clases/mysql_restauracion.h"
#include "fixtures/mariadb_server.h"
#include "fixtures/test_host.h"
#include "host/host.h"
#include "host/process.h"
#include "run_context.h"
#include "timing.h"
#include "ui/scripted_dialogs.h"

namespace {

using benchtiming::median;
using benchtiming::seconds;

constexpr std::uintmax_t kDumpBytes = 100ull * 1024 * 1024;
constexpr const char* kCarpeta = "C:\\Luskix\\BACKUP";
constexpr const char* kProgramas = "C:\\Velmora\\mysql-server\\bin\\";

void sql(const testsupport::MariaDbServer& server, const std::string& statements,
         std::string_view database = {}) {
  const testsupport::ClientResult result = server.sql(statements, database);
  if (result.exit_code != 0) throw std::runtime_error(statements + "\n" + result.output);
}

struct Bench {
  Bench() : test_host({.extra_toml = server.settings_toml()}), run(test_host.host(), dialogs) {
    server.use_root_password(test_host.settings().database_root_password.reveal());
    run.oapp = std::make_unique<velmora::app>(run);
    run.oapp->carpeta_exe = "C:\\Velmora\\";
    run.oapp->carpeta_temporal = "C:\\Velmora\\tmp\\";
    test_host.put_file("Velmora/mysql-server/bin/mysql.exe", "");
    test_host.put_file("Velmora/mysql-server/bin/mysqldump.exe", "");
    host::FileSystem& files = test_host.host().files();
    files.make_folders(kCarpeta);

    // Sales rows of about 200 bytes each in the dump, in two tables, up to 100 MB.
    sql(server,
        "CREATE DATABASE luskix;"
        "CREATE TABLE luskix.ventas (id INT PRIMARY KEY, cliente VARCHAR(40), detalle "
        "VARCHAR(200), importe DECIMAL(12,2), fecha DATE);"
        "CREATE TABLE luskix.renglones (id INT PRIMARY KEY, venta INT, articulo VARCHAR(20), "
        "descripcion VARCHAR(200), cantidad INT, precio DECIMAL(12,2), KEY (venta));");
    const std::string filas = std::to_string(kDumpBytes / 2 / 195);
    sql(server,
        "INSERT INTO luskix.ventas SELECT seq, CONCAT('Cliente ', seq % 997), "
        "CONCAT(MD5(seq), MD5(seq + 1), MD5(seq + 2), MD5(seq + 3), MD5(seq + 4)), seq % 100000 / "
        "100, DATE('2020-01-01') + INTERVAL (seq % 2000) DAY FROM seq_1_to_" +
            filas +
            ";"
            "INSERT INTO luskix.renglones SELECT seq, seq DIV 3 + 1, CONCAT('ART', seq % 5000), "
            "CONCAT(MD5(-seq), MD5(seq * 7), MD5(seq * 11), MD5(seq * 13), MD5(seq * 17)), seq % "
            "50, seq % 9000 / 100 FROM seq_1_to_" +
            filas + ";",
        "luskix");

    velmora::mysql db(run);
    dump = db.backup(kCarpeta);
    if (dump.empty()) throw std::runtime_error("the dump failed: " + db.error_mensaje);
    dump_native = files.native(dump);
    std::printf("dump: %.1f MB\n", static_cast<double>(files.file_size(dump)) / (1024 * 1024));
  }

  // The client reads the dump into an empty database, as the restore's load does.
  void plain_load() {
    sql(server, "DROP DATABASE IF EXISTS carga; CREATE DATABASE carga;");
    host::ProcessOptions options;
    options.stdin_path = dump_native;
    const host::ProcessResult result = test_host.host().processes().run(
        {host::find_program("mariadb"), "--defaults-file=" + server.client_options(), "carga"},
        options);
    if (!result.succeeded()) throw std::runtime_error("the plain load failed");
  }

  // Where the restore's extra time goes: the copy of the live database that it takes first.
  void copy_aside() {
    host::ProcessOptions options;
    options.stdout_path = dump_native + ".copia";
    const host::ProcessResult result = test_host.host().processes().run(
        {host::find_program("mariadb-dump"), "--defaults-file=" + server.client_options(),
         "--routines", "--events", "luskix"},
        options);
    if (!result.succeeded()) throw std::runtime_error("the copy failed");
  }

  void verified_restore() {
    const host::Secret& clave = test_host.settings().database_root_password;
    const velmora::mysql_restauracion::Resultado resultado =
        velmora::mysql_restauracion::restaurar(run, {kProgramas, "root", clave, "luskix"}, dump);
    if (!resultado.restaurada) throw std::runtime_error("the restore failed: " + resultado.error);
  }

  testsupport::MariaDbServer server;
  testsupport::TestHost test_host;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run;
  std::string dump;
  std::string dump_native;
  std::vector<double> load_seconds;
  std::vector<double> restore_seconds;
  std::vector<double> ratios;  // restore / load of each iteration
};

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  // Each iteration runs the two side by side, so that the machine's load weighs on both alike.
  benchmark::RegisterBenchmark("VerifiedRestoreAgainstPlainLoad",
                               [&](benchmark::State& state) {
                                 for (auto _ : state) {
                                   const double load = seconds([&] { bench.plain_load(); });
                                   const double restore =
                                       seconds([&] { bench.verified_restore(); });
                                   bench.load_seconds.push_back(load);
                                   bench.restore_seconds.push_back(restore);
                                   bench.ratios.push_back(restore / load);
                                   state.SetIterationTime(restore);
                                 }
                                 state.counters["load_ms"] = median(bench.load_seconds) * 1000;
                                 state.counters["restore_vs_load"] = median(bench.ratios);
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("CopyOfTheLiveDatabaseOnly",
                               [&](benchmark::State& state) {
                                 for (auto _ : state)
                                   state.SetIterationTime(seconds([&] { bench.copy_aside(); }));
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!bench.ratios.empty()) {
    std::printf("plain load %.2f s, verified restore %.2f s (medians); restore / load = %.2f\n",
                median(bench.load_seconds), median(bench.restore_seconds), median(bench.ratios));
  }
  return 0;
}
