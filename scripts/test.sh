#!/usr/bin/env bash
# Builds Codewash and runs the whole test suite through CTest, installing missing Debian
# packages first, then builds the npm package's WebAssembly module and tests the package
# against the program, builds the Debian package and checks what it installs, and draws the
# screen picture. With CI=true (or --all) it also runs the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the tests of its threads (the batch, big files, signals)
# under ThreadSanitizer, runs the unit tests built as 32-bit, fuzzes the line rewriting
# for a minute, and the line reader, the chunk's shortcuts, whole runs with injected faults,
# the coloured formats and the reader that gathers the input into chunks for twenty seconds
# each, and cross-compiles for Windows, runs that suite under wine and checks that the Windows
# program writes the Linux program's work files.
set -euo pipefail
cd "$(dirname "$0")/.."

full=${CI:-false}
[ "${1:-}" = --all ] && full=true
jobs=$(nproc)

scripts/install-deps.sh test

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCODEWASH_TESTS=ON \
  -DCODEWASH_BENCH=ON
cmake --build build -j "$jobs"
# The suite keeps away from the real root: no test may leave an error log there.
log_before=$([ -e /BRAMBLE.ERR ] && echo yes || echo no)
ctest --test-dir build --output-on-failure -j "$jobs"
if [ "$log_before" = no ] && [ -e /BRAMBLE.ERR ]; then
  echo "a test wrote /BRAMBLE.ERR in the machine's root" >&2
  exit 1
fi

echo "== the WebAssembly build and the npm package, against the program, in Node and Chromium"
bash scripts/build-wasm.sh
(cd js && node --test test/*.test.js)
if [ "$log_before" = no ] && [ -e /BRAMBLE.ERR ]; then
  echo "the package's tests wrote /BRAMBLE.ERR in the machine's root" >&2
  exit 1
fi
node js/tools/demo-picture.js build/demo.png

echo "== the Debian package and the screen picture"
bash scripts/package.sh
bash scripts/check-package.sh dist/codewash_*.deb build/codewash dist/libcodewash0_*.deb \
  dist/libcodewash-dev_*.deb dist/python3-codewash_*.deb
bash scripts/screen-picture.sh build build/screen.svg

if [ "$full" = true ]; then
  echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCODEWASH_SANITIZE=ON \
    -DCODEWASH_TESTS=ON -DCODEWASH_BENCH=OFF
  cmake --build build-sanitize -j "$jobs"
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

  echo "== the batch and the big files' threads under ThreadSanitizer"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCODEWASH_TSAN=ON \
    -DCODEWASH_TESTS=ON -DCODEWASH_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target codewash_tests codewash_e2e_tests
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
    -R '^(Batch|StripLines|OutputTargetRun\.ABatch|Pipeline|Signals)\.'

  echo "== the unit tests as 32-bit, where size_t is 32 bits as in the WebAssembly build"
  cmake -S . -B build-m32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-m32 \
    -DCODEWASH_TESTS=ON -DCODEWASH_BENCH=OFF
  cmake --build build-m32 -j "$jobs" --target codewash_tests
  build-m32/tests/codewash_tests --gtest_brief=1

  echo "== fuzz the line rewriting, the line reader, the chunk's shortcuts, whole runs, the formats and the chunker"
  fuzz/run.sh 60
  FUZZ_TARGET=line_reader fuzz/run.sh 20
  FUZZ_TARGET=chunk fuzz/run.sh 20
  FUZZ_TARGET=whole_run fuzz/run.sh 20
  FUZZ_TARGET=format fuzz/run.sh 20
  FUZZ_TARGET=chunker fuzz/run.sh 20

  echo "== build for Windows, test under wine, compare the work files with the Linux build's"
  scripts/build-windows.sh --compare-with build/codewash
fi
