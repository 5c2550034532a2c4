#!/usr/bin/env bash
# Builds the screenshot driver of the robot-result upload and the rack-number editor and runs it
# under Xvfb against a stand-in server in the driver, three times: with openbox as window manager
# at 96 and at 144 DPI (QT_SCALE_FACTOR=1.5), and without a window manager at 96 DPI. The PNGs
# land in the folders openbox-96, openbox-144 and bare-96 of the folder given (default
# /tmp/upload-screenshots). Open them and look.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/upload-screenshots}"
build="${BUILD_DIR:-$here/../../build-screenshots-upload}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/upload" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target upload_screenshots

# shoot NAME SCALE WM: one run of the driver into $out/NAME; WM is openbox or none.
shoot() {
  local folder="$out/$1"
  mkdir -p "$folder"
  rm -f "$folder"/*.png
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_SCALE_FACTOR="$2" bash -c '
    if [ "$1" = openbox ]; then
      openbox >/dev/null 2>&1 &
      wm=$!
      # The driver starts once openbox has taken the screen.
      for _ in $(seq 50); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
        sleep 0.1
      done
    fi
    status=0
    "$2" "$3" || status=$?
    if [ -n "${wm:-}" ]; then kill "$wm"; fi
    exit "$status"
  ' shoot "$3" "$build/upload_screenshots" "$folder"
}

shoot openbox-96 1 openbox
shoot openbox-144 1.5 openbox
shoot bare-96 1 none
ls -1 "$out"/*/*.png
