#!/bin/sh
# Paints the status bar with each panel kind, the simple text and the popup notice under Xvfb
# and saves them as PNGs in the given folder (default /tmp/statusbar-shots). Uses build/ (or
# BUILD_DIR) for the component library.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-/tmp/statusbar-shots}
mkdir -p "$out"
cmake --build "$build" --target velMenu
g++ -std=c++20 -fPIC -DQT_NO_CAST_FROM_ASCII -I"$root/Shared/Components/velMenu" \
    $(pkg-config --cflags Qt6Widgets) "$root/scripts/screenshots/statusbar.cpp" \
    "$build/Shared/Components/velMenu/libvelMenu.a" $(pkg-config --libs Qt6Widgets) \
    -o "$build/statusbar-screenshots"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/statusbar-screenshots" "$out"
ls "$out"
