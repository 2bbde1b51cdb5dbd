#!/usr/bin/env bash
# Installs the dependencies, builds the tool and runs it on a local demonstration set-up:
# a host root under .demo/ standing in for drive C:, and a settings file with generated values.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
demo=$here/.demo

if [[ $(id -u) -eq 0 ]]; then
  bash "$here/scripts/install-deps.sh"
fi
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target velmora-setup

mkdir -p "$demo/c/Velmora" "$demo/state"
settings=$demo/velmora.toml
if [[ ! -f $settings ]]; then
  gen() { openssl rand -base64 96 | tr -dc 'A-Za-z0-9' | head -c "$1"; }
  umask 077
  cat >"$settings" <<TOML
# Demonstration settings: every secret here was generated for this machine.
[cipher]
key = "$(gen 80)"
[database]
root_password = "$(gen 16)"
[download_server]
host = "127.0.0.1"
port = 2121
user = "velmora"
password = "$(gen 16)"
[web_service]
address = "http://127.0.0.1:8089/ws/"
fallback_address = "http://127.0.0.1:8089/ws/"
[support]
password = "$(gen 12)"
telephone = "0800-555-0100"
[users]
initial_password = "$(gen 10)"
[host]
root = "$demo/c"
state = "$demo/state"
program_folder = "C:\\\\Velmora\\\\"
timeout_seconds = 600
TOML
fi

export VELMORA_SETTINGS=$settings
program=$here/build/src/temp/velmora-setup
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec "$program" "$@"
fi

# No display: the windows are drawn offscreen, where nobody can answer them, so the run is
# ended after a while instead of waiting for a click forever.
export QT_QPA_PLATFORM=offscreen
seconds=${VELMORA_DEMO_SECONDS:-15}
status=0
timeout --signal=TERM "$seconds" "$program" "$@" || status=$?
if [[ $status -eq 124 ]]; then
  echo "demo: no display; the tool was waiting for an answer and was closed after ${seconds} s"
  log=$demo/c/Velmora/log_transicion.txt
  [[ -f $log ]] && { echo "demo: wizard log:"; iconv -f CP1252 -t UTF-8 "$log"; }
  exit 0
fi
exit "$status"
