#!/usr/bin/env bash
# Builds the screenshot driver of the splash screen and the QORStyle painter and runs it under
# Xvfb; the PNGs land in the folder given (default /tmp/splash-style-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/splash-style-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-splash-style}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/splash-style" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target splash_style_screenshots ClientImages
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/splash_style_screenshots" \
  "$build/client/Client/images/Splash-QOR3.png" "$out"
ls -1 "$out"/*.png
