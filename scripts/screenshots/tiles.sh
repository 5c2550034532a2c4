#!/bin/sh
# Builds the tile screenshot driver against the component library and runs it under Xvfb:
#   scripts/screenshots/tiles.sh [output folder, default /tmp]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-/tmp}
cmake --build "$build" --target velMenu
g++ -std=c++20 -fPIC -DQT_NO_CAST_FROM_ASCII \
  -I"$root/Shared/Components/velMenu" -I"$root/tests/support" \
  "$root/scripts/screenshots/tiles.cpp" "$build/Shared/Components/velMenu/libvelMenu.a" \
  $(pkg-config --cflags --libs Qt6Widgets) -o "$build/tiles-screenshot"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tiles-screenshot" "$out"
