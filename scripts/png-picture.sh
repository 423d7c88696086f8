#!/usr/bin/env bash
# Draws the README's picture of the PNG output: examples/WELCOME.PCB as --format=png, in the
# font of Debian's console-data.
#   scripts/png-picture.sh [BUILD_DIR [OUTPUT]]   default: build, docs/welcome.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
output=${2:-$root/docs/welcome.png}

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$root/scripts/install-deps.sh" test
  cmake -S "$root" -B "$build" -G Ninja -DCODEWASH_TESTS=ON >/dev/null
fi
cmake --build "$build" --target codewash >/dev/null
# Under the fixed date and time of the HTML picture, so that the two show the same text.
TZ=UTC LD_PRELOAD=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -1) \
  FAKETIME='@2026-12-26 10:00:00' \
  "$build/codewash" --format=png -o "$output" "$root/examples/WELCOME.PCB" </dev/null >/dev/null
echo "Wrote $output"
