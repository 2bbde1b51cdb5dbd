#!/usr/bin/env bash
# Installs the dependencies (as root), builds the tool and runs a whole new installation with
# the wizard on a local demonstration set-up under .demo/ (made anew on every run): velmora-demo
# starts the download server and the web service on 127.0.0.1 and writes the settings. With a
# display a person walks the wizard; without one it runs offscreen by script, prints its log,
# its last page and the installed state, and saves a picture of each page it passed into
# .demo/screenshots/ (named at the end).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

if [[ $(id -u) -eq 0 ]]; then
  bash "$here/scripts/install-deps.sh"
fi
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target velmora-setup velmora-cmd velmora-demo
exec "$here/build/tests/demo/velmora-demo" "$here/.demo"
