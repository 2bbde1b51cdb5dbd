#!/usr/bin/env bash
# Configures, builds and runs every test (CTest labels unit, integration, e2e); then builds
# everything again with clang, AddressSanitizer and UndefinedBehaviorSanitizer, runs the tests
# there too and runs each fuzz target for a bounded time.
#   scripts/test.sh [-L label]     extra arguments go to ctest (and skip the sanitizer stage)
# VELMORA_FUZZ_SECONDS=0 skips the sanitizer stage.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

build=${VELMORA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

fuzz_seconds=${VELMORA_FUZZ_SECONDS:-20}
if [[ "$fuzz_seconds" != 0 && $# -eq 0 ]]; then
  fuzz_build=$here/build-fuzz
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null
  cmake --build "$fuzz_build" -j "$jobs"
  ctest --test-dir "$fuzz_build" --output-on-failure -j "$jobs"
  for target in $(cat "$fuzz_build/fuzz_targets.txt"); do
    corpus=$(mktemp -d)
    seeds=$here/fuzz/seeds/$target
    [[ -d $seeds ]] && cp -r "$seeds"/. "$corpus"/
    # Seeds that a generator writes with the engine itself.
    [[ -x $fuzz_build/fuzz/${target}_seeds ]] && "$fuzz_build/fuzz/${target}_seeds" "$corpus" >/dev/null
    echo "fuzz: $target for ${fuzz_seconds}s"
    "$fuzz_build/fuzz/$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" 2>"$fuzz_build/$target.log" || { tail -n 40 "$fuzz_build/$target.log"; exit 1; }
    rm -rf "$corpus"
  done
  echo "fuzz: no crash"
fi
