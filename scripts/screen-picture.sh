#!/usr/bin/env bash
# Draws the picture of the screen shown at the top of the README: runs the real program on
# examples/WELCOME.PCB in a pseudo-terminal, reads the cells back through libvterm and
# writes them as an SVG.
#   scripts/screen-picture.sh [BUILD_DIR [OUTPUT]]   default: build, docs/screen.svg
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
output=${2:-$root/docs/screen.svg}

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$root/scripts/install-deps.sh" test
  cmake -S "$root" -B "$build" -G Ninja -DCODEWASH_TESTS=ON >/dev/null
fi
cmake --build "$build" --target codewash codewash_screen_svg >/dev/null
"$build/tools/codewash_screen_svg" "$build/codewash" "$root/examples/WELCOME.PCB" "$output"
echo "Wrote $output"
