#!/usr/bin/env bash
# Builds the screenshot driver of the login dialog, the message dialog and the file picker and
# runs it under Xvfb with openbox as window manager, at 96 pixels per inch and at 144
# (QT_SCALE_FACTOR=1.5, into the subfolder 144); the PNGs land in the folder given (default
# /tmp/login-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/login-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-login}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/login" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target login_screenshots
mkdir -p "$out/144"
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
shoot() {
  rm -rf "$runtime"/*
  mkdir -m 700 "$runtime/runtime"
  XDG_RUNTIME_DIR="$runtime/runtime" XDG_CONFIG_HOME="$runtime/config" LOCALAPPDATA="$runtime/local" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 1; "$@"; status=$?; kill "$wm"; exit "$status"' _ \
    "$build/client/Client/login_screenshots" "$1"
}
shoot "$out"
QT_SCALE_FACTOR=1.5 shoot "$out/144"
ls -1 "$out"/*.png "$out"/144/*.png
