#!/usr/bin/env bash
# The real program against the stand-in farm server under Xvfb with openbox, driven by the
# keyboard as a user would: right after the login one arrow key frames the first tile, Enter on
# it opens the upload, and the window is made as small as it lets itself be. At a scale of 1
# (96 dpi) and 1.5 (144 dpi); the PNGs land in the folder given (default /tmp/tiles-keys).
# Open them and look.
#   scripts/screenshots/tiles-keys.sh [output folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-/tmp/tiles-keys}"
build="${BUILD_DIR:-$root/build}"

if [ -z "${TILES_KEYS_INSIDE_XVFB:-}" ]; then
  cmake --build "$build" --target StandinFarmServer TallyhaulClient ClientLanguageFile ClientImages
  mkdir -p "$out"
  exec env TILES_KEYS_INSIDE_XVFB=1 BUILD_DIR="$build" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$out"
fi

work="$(mktemp -d)"
mkdir -m 700 "$work/runtime"
openbox >/dev/null 2>&1 &
wm=$!
server=""
client=""
cleanup() {
  if [ -n "$client" ]; then kill "$client" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  kill "$wm" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to ten seconds for a window whose name matches; prints its id.
window_named() {
  for _ in $(seq 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "tiles-keys: no window named '$1'" >&2
  return 1
}

shoot() {
  sleep 0.5
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}

for scale in 1 1.5; do
  dpi=$(awk "BEGIN { print 96 * $scale }")
  "$build/tools/standin-server/StandinFarmServer" >"$work/server.log" 2>&1 &
  server=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n '1s/^PORT=\([0-9][0-9]*\)$/\1/p' "$work/server.log")
    if [ -n "$port" ]; then break; fi
    sleep 0.1
  done
  rm -rf "$work/config" "$work/local"
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" LOCALAPPDATA="$work/local" \
    QT_SCALE_FACTOR="$scale" "$build/Client/TallyhaulClient" "/server:http://127.0.0.1:$port" \
    /autologin /username:alice /password:secret &
  client=$!

  main=$(window_named "Client: ")
  sleep 1
  # No click and no Tab first: the tiles have the keyboard.
  xdotool key Left
  shoot "menu-focus-$dpi"

  xdotool key Return
  sleep 0.5
  # A double click on the title bar takes back the maximised state; the window manager then
  # keeps the window at its minimum size.
  xdotool mousemove 640 8 click --repeat 2 --delay 100 1
  sleep 0.5
  xdotool windowsize "$main" 1 1
  xdotool mousemove 1270 1010
  shoot "minimum-upload-$dpi"
  xdotool getwindowgeometry "$main"
  # Too narrow for both banners side by side: the right one gives way.
  xdotool windowsize "$main" "$(awk "BEGIN { print int(560 * $scale) }")" "$(awk "BEGIN { print int(400 * $scale) }")"
  shoot "narrow-upload-$dpi"

  kill "$client" 2>/dev/null || true
  wait "$client" 2>/dev/null || true
  client=""
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
done
