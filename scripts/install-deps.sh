#!/usr/bin/env bash
# Installs the Debian packages Codewash needs, when they are missing.
#   scripts/install-deps.sh build     what building the program needs
#   scripts/install-deps.sh package   that, plus what building and checking the Debian package needs
#   scripts/install-deps.sh test      all of that, plus what the tests, benchmarks and fuzzing need
#   scripts/install-deps.sh windows   what building needs, plus what building for Windows and
#                                     testing under wine need
#   scripts/install-deps.sh wasm      what building needs, plus what building, testing and
#                                     packing the npm package's WebAssembly build needs
# Runs apt-get as root; a non-root user needs sudo.
set -euo pipefail

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
updated=false

# install_missing [--no-install-recommends] PACKAGE...
install_missing() {
  local options=() missing=() package
  if [ "${1:-}" = --no-install-recommends ]; then
    options=("$1")
    shift
  fi
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ "$updated" = false ]; then
    "${sudo[@]}" apt-get update -qq
    updated=true
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=120 \
    "${options[@]}" "${missing[@]}"
}

set=${1:-build}
# libpng and zlib write --format=png's pictures and read its gzipped fonts.
install_missing cmake ninja-build g++ make libpng-dev zlib1g-dev
if [ "$set" = windows ]; then
  # The POSIX-threads flavour of mingw-w64, which std::thread needs; GoogleTest as sources, to
  # build for Windows; `script` (util-linux) gives the console tests a terminal.
  install_missing g++-mingw-w64-x86-64-posix wine wine64 googletest util-linux
  exit 0
fi
if [ "$set" = wasm ] || [ "$set" = test ]; then
  # emscripten and Node.js build and load the module, binaryen's wasm-opt shrinks it after the
  # link, TypeScript checks its declarations, Chromium runs the demo page, libfaketime fixes the
  # clock the program is compared under. Their recommends (a desktop's worth of services) are
  # left out. A Node.js from elsewhere that brings its own npm is kept.
  wasm=(emscripten binaryen nodejs node-typescript chromium libfaketime)
  command -v npm >/dev/null || wasm+=(npm)
  install_missing --no-install-recommends "${wasm[@]}"
  [ "$set" = wasm ] && exit 0
fi
# The package: CPack finds the binaries with file(1) and their dependencies with
# dpkg-shlibdeps; lintian checks the result and mandoc the manual page. Debian's python3-build
# builds the Python package's wheel with Debian's setuptools, offline.
[ "$set" = build ] || install_missing dpkg-dev file lintian mandoc python3-build \
  python3-setuptools python3-wheel
[ "$set" = test ] || exit 0

# abigail-tools holds the shared library to its ABI baseline; Debian's python3 runs the ctypes
# module's test, python3-venv installs its wheel for a test and python3-mypy checks its types;
# g++-multilib and GoogleTest's sources build the unit tests as 32-bit.
install_missing clang libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev pkg-config \
  bubblewrap util-linux libfaketime abigail-tools python3 python3-venv python3-mypy \
  g++-multilib googletest
# The HTML output: tidy validates it, headless Chromium renders it and draws the README's
# picture of it; rsvg-convert draws the terminal picture as librsvg does.
install_missing tidy chromium librsvg2-bin
# The PNG output: python3-png reads it back cell by cell against console-data's font.
install_missing python3-png console-data
# The sanitizer and fuzzer runtime is packaged per clang release: take the installed clang's.
major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -1)
install_missing "libclang-rt-$major-dev"
