#!/usr/bin/env bash
# Builds Codewash (installing missing Debian packages first) and runs it on a bundled
# example display file. The plain text lands in Strip.$$$ in the repository's folder.
#   scripts/run-example.sh [EXAMPLE]   default: examples/WELCOME.PCB; a name relative to the
#                                      repository, or an absolute one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" build
# A build folder of its own: the program alone, without the test suite's packages.
cmake -S "$root" -B "$root/build-example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCODEWASH_TESTS=OFF -DCODEWASH_BENCH=OFF >/dev/null
cmake --build "$root/build-example" --target codewash
# The program runs in the repository, where the examples are.
cd "$root"
status=0
"$root/build-example/codewash" "${1:-examples/WELCOME.PCB}" || status=$?
# The run ends on a cleared screen, as the DOS tool did; show what it wrote, as UTF-8 and
# without control bytes.
if [ -f 'Strip.$$$' ]; then
  echo "Codewash ended with exit code $status and wrote $root/Strip.\$\$\$:"
  tr -d '\000-\011\013-\037\177' <'Strip.$$$' | iconv -f CP437 -t UTF-8
fi
exit "$status"
