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

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  export QT_QPA_PLATFORM=offscreen
fi
export VELMORA_SETTINGS=$settings
exec "$here/build/src/temp/velmora-setup" "$@"
