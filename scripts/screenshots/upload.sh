#!/usr/bin/env bash
# Builds the screenshot driver of the robot-result upload and the rack-number editor and runs it
# under Xvfb against a stand-in server in the driver; the PNGs land in the folder given (default
# /tmp/upload-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/upload-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-upload}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/upload" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target upload_screenshots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/upload_screenshots" "$out"
ls -1 "$out"/*.png
