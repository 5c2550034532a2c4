#!/usr/bin/env bash
# Runs the program against the stand-in farm server under Xvfb with a window manager (openbox)
# and saves what a user sees: a refused login and its message, the login, the tile menu, the
# file picker, the upload while the server holds its verdict, the verdict, the rack editor and
# the main window at its smallest, as PNGs in the folder given (default /tmp/app-screenshots),
# at 96 DPI and, in its folder 144dpi/, at 144. Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/app-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-app}"
if ! command -v openbox >/dev/null; then
  echo "app.sh: installing openbox, the window manager the pictures are taken under"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get install -y -qq --no-install-recommends openbox >/dev/null
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/app" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target app_screenshots
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT

# One run in private folders, with openbox managing the windows; $1: the scale, $2: the folder.
shoot() {
  rm -rf "$runtime"/*
  mkdir -p "$2"
  mkdir -m 700 "$runtime/runtime"
  XDG_RUNTIME_DIR="$runtime/runtime" XDG_CONFIG_HOME="$runtime/config" LOCALAPPDATA="$runtime/local" \
    QT_SCALE_FACTOR="$1" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 1; status=0; "$@" || status=$?; kill $wm; exit $status' \
    shoot "$build/client/Client/app_screenshots" "$2"
}
shoot 1 "$out"
shoot 1.5 "$out/144dpi"
ls -1 "$out"/*.png "$out"/144dpi/*.png
