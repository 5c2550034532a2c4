#!/usr/bin/env bash
# Builds the screenshot driver of the login dialog and the message dialog and runs it under
# Xvfb; the PNGs land in the folder given (default /tmp/login-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/login-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-login}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/login" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target login_screenshots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/login_screenshots" "$out"
ls -1 "$out"/*.png
