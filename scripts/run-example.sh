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
# What stood under Strip.$$$ before, so an old result is never shown as this run's.
before=$(stat -c '%i %Y.%y %s' 'Strip.$$$' 2>/dev/null || true)
"$root/build-example/codewash" "${1:-examples/WELCOME.PCB}" || status=$?
after=$(stat -c '%i %Y.%y %s' 'Strip.$$$' 2>/dev/null || true)
# The run ends on a cleared screen, as the DOS tool did; show what it wrote, as UTF-8 and
# without control bytes.
if [ "$status" -eq 53 ] || [ -z "$after" ] || [ "$after" = "$before" ]; then
  echo "Codewash ended with exit code $status; nothing was written."
elif [ -f 'Strip.$$$' ]; then
  echo "Codewash ended with exit code $status and wrote $root/Strip.\$\$\$:"
  tr -d '\000-\011\013-\037\177' <'Strip.$$$' | iconv -f CP437 -t UTF-8
fi
exit "$status"
