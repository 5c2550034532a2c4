#!/usr/bin/env bash
# Builds the screenshot driver of the tab host, the busy overlay and the base forms and runs it
# under Xvfb; the PNGs land in the folder given (default /tmp/tabs-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/tabs-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-tabs}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/tabs" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target tabs_screenshots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tabs_screenshots" "$out"
ls -1 "$out"/*.png
