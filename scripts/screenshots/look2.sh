#!/bin/sh
# Paints the product tiles of the menu page, a menu bar with open popups, toolbars and the
# further themes under Xvfb and saves them as PNGs in the given folder (default
# /tmp/look2-shots). Uses build/ (or BUILD_DIR) for the component library.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-/tmp/look2-shots}
mkdir -p "$out"
cmake --build "$build" --target velMenu
g++ -std=c++20 -fPIC -DQT_NO_CAST_FROM_ASCII -I"$root/Shared/Components/velMenu" \
    $(pkg-config --cflags Qt6Widgets) "$root/scripts/screenshots/look2.cpp" \
    "$build/Shared/Components/velMenu/libvelMenu.a" $(pkg-config --libs Qt6Widgets) \
    -o "$build/look2-screenshots"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/look2-screenshots" "$out"
ls "$out"
