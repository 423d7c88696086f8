#!/usr/bin/env bash
# Builds Codewash (installing missing Debian packages first) and runs it on a bundled
# example display file. The plain text lands in Strip.$$$ in the current directory.
#   scripts/run-example.sh [EXAMPLE]   default: examples/WELCOME.PCB
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" build
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCODEWASH_TESTS=OFF -DCODEWASH_BENCH=OFF >/dev/null
cmake --build "$root/build" --target codewash
# The name is given relative to the repository: a leading "/" would be read as a DOS switch mark.
cd "$root"
"$root/build/codewash" "${1:-examples/WELCOME.PCB}"
