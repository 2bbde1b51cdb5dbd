// Throughput of our FTP download and archive packing against the standard commands, on the
// same 200 MB of data, in one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "clases/zip_archive.h"
#include "fixtures/ftp_harness.h"
#include "fixtures/test_host.h"
#include "host/process.h"
#include "net/ftp_transfer.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kTotal = 200 * kMegabyte;

// Half text-like (compressible), half random, as a release folder holds.
std::string sample(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  static constexpr char kWords[] = "VENTAS CLIENTE IMPORTE 0123456789 PRECIO LISTA ";
  for (std::size_t i = 0; i < size; ++i)
    out[i] = (i / 4096) % 2 ? static_cast<char>(gen()) : kWords[gen() % (sizeof kWords - 1)];
  return out;
}

struct Fixture {
  Fixture() {
    ftp.put("/ftp/upload/release.bin", sample(kTotal, 1));
    fs::create_directories(native("bench/data/sub"));
    for (int i = 0; i < 100; ++i) {
      std::string name = (i % 4 ? "bench/data/" : "bench/data/sub/") + std::string("file") +
                         std::to_string(i) + ".dbf";
      std::ofstream(native(name), std::ios::binary) << sample(2 * kMegabyte, 10 + i);
    }
  }
  std::string native(const std::string& relative) const { return host.root() + "/c/" + relative; }
  void run(const std::vector<std::string>& argv) {
    auto result = host.host().processes().run(argv);
    if (!result.succeeded()) throw std::runtime_error("command failed: " + argv[0]);
  }

  testsupport::TestHost host;
  testsupport::FtpServer ftp;
};

Fixture& fixture() {
  static Fixture f;  // built once, the first benchmark pays for it
  return f;
}

void BM_FtpDownload_Ours(benchmark::State& state) {
  auto& f = fixture();
  net::FtpAccount account{f.ftp.host(), f.ftp.port(), f.ftp.user(), host::Secret(f.ftp.password())};
  for (auto _ : state)
    net::ftp_download(account, "/ftp/upload/release.bin", f.native("ours.bin"), {}, {});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_FtpDownload_CurlCommand(benchmark::State& state) {
  auto& f = fixture();
  std::string url = "ftp://127.0.0.1:" + std::to_string(f.ftp.port()) + "/ftp/upload/release.bin";
  for (auto _ : state)
    f.run({"/usr/bin/curl", "-s", "-S", "-u", f.ftp.user() + ":" + f.ftp.password(), url, "-o",
           f.native("curl.bin")});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_Pack_Ours(benchmark::State& state) {
  auto& f = fixture();
  velmora::zip_archive::PackOptions options;
  options.include = {"C:\\bench\\data\\*.*"};
  for (auto _ : state)
    velmora::zip_archive::pack(f.host.host().files(), "C:\\bench\\ours.zip", options);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_Pack_ZipCommand(benchmark::State& state) {
  auto& f = fixture();
  host::ProcessOptions in_data;
  in_data.working_dir = f.native("bench/data");
  for (auto _ : state) {
    fs::remove(f.native("bench/cmd.zip"));
    auto result = f.host.host().processes().run(
        {"/usr/bin/zip", "-q", "-r", "-6", f.native("bench/cmd.zip"), "."}, in_data);
    if (!result.succeeded()) state.SkipWithError("zip failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_Unpack_Ours(benchmark::State& state) {
  auto& f = fixture();
  velmora::zip_archive::PackOptions pack;
  pack.include = {"C:\\bench\\data\\*.*"};
  velmora::zip_archive::pack(f.host.host().files(), "C:\\bench\\ours.zip", pack);
  velmora::zip_archive::UnpackOptions options;
  options.destination = "C:\\bench\\out_ours";
  options.restore_structure = true;
  for (auto _ : state)
    velmora::zip_archive::unpack(f.host.host().files(), "C:\\bench\\ours.zip", options);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_Unpack_UnzipCommand(benchmark::State& state) {
  auto& f = fixture();
  velmora::zip_archive::PackOptions pack;
  pack.include = {"C:\\bench\\data\\*.*"};
  velmora::zip_archive::pack(f.host.host().files(), "C:\\bench\\ours.zip", pack);
  for (auto _ : state)
    f.run({"/usr/bin/unzip", "-q", "-o", f.native("bench/ours.zip"), "-d",
           f.native("bench/out_cmd")});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

BENCHMARK(BM_FtpDownload_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FtpDownload_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Pack_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Pack_ZipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Unpack_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Unpack_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
