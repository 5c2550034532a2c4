#!/usr/bin/env bash
# Runs the program against the stand-in farm server under Xvfb and saves what a user sees: the
# login, the tile menu, the upload's verdict and the rack editor, as PNGs in the folder given
# (default /tmp/app-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/app-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-app}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/app" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target app_screenshots
mkdir -p "$out"
runtime="$(mktemp -d)"
mkdir -m 700 "$runtime/runtime"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime/runtime" XDG_CONFIG_HOME="$runtime/config" LOCALAPPDATA="$runtime/local" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$build/client/Client/app_screenshots" "$out"
ls -1 "$out"/*.png
