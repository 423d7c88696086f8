#!/usr/bin/env bash
# Cross-compiles Codewash for 64-bit Windows with mingw-w64 (installing the Debian packages
# first), runs the test suite under wine and leaves the static program in dist/codewash.exe
# and the C API in dist/codewash.dll (with its import library, libcodewash.dll.a).
#   scripts/build-windows.sh                      build, test under wine, dist/codewash.exe
#   scripts/build-windows.sh --compare-with BIN   also run the exe under wine on every
#                                                 examples/ file, without a console and on
#                                                 one, and check that it writes the work
#                                                 file BIN writes
# Works with no terminal and no standard input; every wine step has a time limit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

compare_with=
if [ "${1:-}" = --compare-with ]; then
  compare_with=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
build=build-windows

scripts/install-deps.sh windows

# A wine prefix of the build's own, never the user's. Its server is started first and kept
# running: otherwise every wine start (test discovery, each test) waits for wine's helpers.
export WINEPREFIX="$root/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"  # no Mono or Gecko installer dialogs
unset DISPLAY WAYLAND_DISPLAY                 # console programs only: no windows
mkdir -p "$WINEPREFIX"
# The server keeps its socket in /tmp/wine-XXXXXX/server-DEV-INODE (of the prefix), which it
# leaves behind: remove that folder with the server.
stop_wine() {
  local server
  # shellcheck disable=SC2046  # two numbers, split on purpose
  server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  for folder in /tmp/wine-*/"$server"; do
    [ -d "$folder" ] && [ -O "$folder" ] && rm -rf "$folder" && rmdir "$(dirname "$folder")" 2>/dev/null
  done
  return 0
}
trap stop_wine EXIT
echo "== wine prefix in $WINEPREFIX"
SECONDS=0
timeout 60 wineserver -p </dev/null || true  # already running for this prefix: fine
timeout 300 wine wineboot --init </dev/null >/dev/null 2>&1 || {
  echo "wineboot failed or took over 300 s" >&2
  exit 1
}
# Test discovery runs the test program under wine while building: wine must answer first.
timeout 120 wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || {
  echo "wine does not start Windows programs in $WINEPREFIX" >&2
  exit 1
}

echo "== cross-compile for Windows (wine ready after $SECONDS s)"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCODEWASH_TESTS=ON -DCODEWASH_BENCH=OFF </dev/null
cmake --build "$build" -j "$jobs" </dev/null

echo "== test under wine (built after $SECONDS s)"
# A test whose wine process fails to start now and then is run once more; a real failure
# fails twice.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 --repeat until-pass:2 \
  </dev/null

mkdir -p dist
x86_64-w64-mingw32-strip -o dist/codewash.exe "$build/codewash.exe"
x86_64-w64-mingw32-strip -o dist/codewash.dll "$build/codewash.dll"
cp "$build/libcodewash.dll.a" dist/
echo "== dist/codewash.exe and dist/codewash.dll built and tested ($SECONDS s)"

[ -n "$compare_with" ] || exit 0

# Each program runs in a fresh folder of its own on a copy of the example. The exe runs once
# with its output in files and no input, so it has no console and draws nothing, and once on
# a pseudo-terminal, where it draws its screens into wine's console.
echo "== work files of the Windows and the Linux build on examples/"
scratch=$(mktemp -d)
# A failing run appends to the error log at the root of its drive: the Linux program runs with
# a root of its own, the exe on a drive of its own (the scratch folder), never "/" (Z:).
drive="$WINEPREFIX/dosdevices/v:"
ln -sfn "$scratch" "$drive"
trap 'rm -f "$drive"; rm -rf "$scratch"; stop_wine' EXIT
# shellcheck source=scripts/confined.sh
source scripts/confined.sh
mkdir "$scratch/roots"
confined_roots=$scratch/roots
confined_binds=(--bind "$scratch" "$scratch" --ro-bind "$compare_with" "$compare_with")
cp -r examples "$scratch/examples"
run_all() {  # EXAMPLE -> 0 when all three wrote the same Strip.$$$
  local name=$1 linux=$scratch/linux windows=$scratch/windows console=$scratch/console status
  rm -rf "$linux" "$windows" "$console"
  mkdir -p "$linux" "$windows" "$console"
  cp "examples/$name" "$linux/" && cp "examples/$name" "$windows/" && cp "examples/$name" "$console/"
  status=0
  (cd "$windows" && timeout 60 wine "$root/dist/codewash.exe" "$name" </dev/null \
    >stdout.txt 2>stderr.txt) || status=$?
  (cd "$linux" && confined timeout 60 "$compare_with" "$name" </dev/null >/dev/null 2>&1) || true
  (cd "$console" && "$root/tests/console/on_a_terminal.sh" 60 \
    "wine '$root/dist/codewash.exe' '$name'; echo \$? >status.txt") || true
  if [ "$status" -ne 0 ] || [ "$(cat "$console/status.txt" 2>/dev/null)" != 0 ]; then
    echo "$name: codewash.exe ended with $status, on a console with" \
      "$(cat "$console/status.txt" 2>/dev/null || echo nothing)" >&2
    cat "$windows/stderr.txt" >&2
    return 1
  fi
  cmp "$linux/Strip.\$\$\$" "$windows/Strip.\$\$\$" && cmp "$linux/Strip.\$\$\$" "$console/Strip.\$\$\$"
}
# The program's own texts and the plain text sent to standard output ("-o -") too.
same_output() {  # ARGUMENTS... -> 0 when both programs print the same bytes
  local linux_out=$scratch/linux.out windows_out=$scratch/windows.out
  (cd "$scratch/examples" && confined timeout 60 "$compare_with" "$@" </dev/null >"$linux_out" 2>/dev/null) || true
  (cd "$scratch/examples" && timeout 60 wine "$root/dist/codewash.exe" "$@" </dev/null \
    >"$windows_out" 2>/dev/null) || true
  cmp "$linux_out" "$windows_out" && [ -s "$linux_out" ]
}
for arguments in "--help" "--version" "-o - WELCOME.PCB" "-o - FILES.PCB;RBLANK;UPCASE"; do
  # shellcheck disable=SC2086  # the words of each line are the arguments
  if ! same_output $arguments && ! same_output $arguments; then
    echo "codewash $arguments: the Windows build printed something else" >&2
    exit 1
  fi
  echo "codewash $arguments: same standard output"
done
for example in examples/*; do
  name=$(basename "$example")
  # A run that straddles a minute can differ in the clock macros: one more try.
  if run_all "$name" || run_all "$name"; then
    echo "$name: same work file without and with a console ($(wc -c <"$scratch/windows/Strip.\$\$\$") bytes)"
  else
    echo "$name: the Windows build wrote another work file than the Linux build" >&2
    exit 1
  fi
done
