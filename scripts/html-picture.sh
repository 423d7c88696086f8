#!/usr/bin/env bash
# Draws the README's picture of the HTML output: writes examples/WELCOME.PCB as a page and
# screenshots it in headless Chromium.
#   scripts/html-picture.sh [BUILD_DIR [OUTPUT]]   default: build, docs/welcome-html.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
output=${2:-$root/docs/welcome-html.png}

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$root/scripts/install-deps.sh" test
  cmake -S "$root" -B "$build" -G Ninja -DCODEWASH_TESTS=ON >/dev/null
fi
cmake --build "$build" --target codewash >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under a fixed date and time, so that the picture changes only when the output does.
TZ=UTC LD_PRELOAD=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -1) \
  FAKETIME='@2026-12-26 10:00:00' \
  "$build/codewash" --format=html -o "$work/WELCOME.html" "$root/examples/WELCOME.PCB" \
  </dev/null >/dev/null 2>&1
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
  --hide-scrollbars --window-size=800,380 --screenshot="$output" "file://$work/WELCOME.html" \
  >/dev/null 2>&1
echo "Wrote $output"
