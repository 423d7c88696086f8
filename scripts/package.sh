#!/usr/bin/env bash
# Builds the Debian package dist/codewash_<version>_<arch>.deb with CPack (installing missing
# Debian packages first) and checks it with lintian, which must report no error and no
# warning. The build uses Debian's hardening flags from dpkg-buildflags.
#   scripts/package.sh          (JOBS=N limits the parallel build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package

"$root/scripts/install-deps.sh" package

# Every hardening feature, as a Debian package built with "hardening=+all" gets it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Build type None: the optimisation and debug flags are dpkg-buildflags', not CMake's.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCODEWASH_TESTS=OFF \
  -DCODEWASH_BENCH=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
rm -f "$build"/codewash_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

mkdir -p "$root/dist"
rm -f "$root"/dist/codewash_*.deb
package=$(cd "$build" && ls codewash_*.deb)
cp "$build/$package" "$root/dist/$package"
echo "Wrote dist/$package"
lintian --fail-on error,warning --info "$root/dist/$package"
echo "lintian: no error, no warning"
