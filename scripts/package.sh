#!/usr/bin/env bash
# Builds the Debian packages dist/codewash_<version>_<arch>.deb, and beside it the library's
# libcodewash0 and libcodewash-dev and its Python module's python3-codewash, with CPack
# (installing missing Debian packages first) and checks them with lintian, which must report
# no error and no warning. The build uses Debian's hardening flags from dpkg-buildflags. It
# also leaves in dist/ the Python wheel that carries this build's library, for pip.
#   scripts/package.sh          (JOBS=N limits the parallel build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package

"$root/scripts/install-deps.sh" package

# Every hardening feature, as a Debian package built with "hardening=+all" gets it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Build type None: the optimisation and debug flags are dpkg-buildflags', not CMake's. The
# prefix /usr gives the library Debian's multiarch folder.
# python3-codewash is the wheel without the library: it loads libcodewash0's.
rm -rf "$build/wheel"
wheel=$("$root/scripts/build-wheel.sh" "$build/wheel")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCODEWASH_TESTS=OFF \
  -DCODEWASH_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCODEWASH_PYTHON_WHEEL="$wheel" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
# CPack writes ldconfig calls into the library's maintainer scripts; Debian wants its trigger
# instead (packaging/libcodewash0/triggers), so the scripts are taken out again.
library=$(cd "$build" && ls libcodewash0_*.deb)
rm -rf "$build/unpacked"
dpkg-deb -R "$build/$library" "$build/unpacked"
rm -f "$build/unpacked/DEBIAN/postinst" "$build/unpacked/DEBIAN/postrm"
dpkg-deb --root-owner-group -Zxz --build "$build/unpacked" "$build/$library" >/dev/null
rm -rf "$build/unpacked"

mkdir -p "$root/dist"
rm -f "$root"/dist/codewash_*.deb "$root"/dist/libcodewash*.deb "$root"/dist/python3-codewash_*.deb \
  "$root"/dist/codewash-*.whl
packages=()
for package in codewash libcodewash0 libcodewash-dev python3-codewash; do
  file=$(cd "$build" && ls "${package}"_*.deb)
  cp "$build/$file" "$root/dist/$file"
  packages+=("$root/dist/$file")
  echo "Wrote dist/$file"
done
# lintian leaves its ELF caches (mldbm-elf-*) in TMPDIR: give it one that goes with the run.
lintian_tmp=$(mktemp -d)
status=0
TMPDIR=$lintian_tmp lintian --fail-on error,warning --info "${packages[@]}" || status=$?
rm -rf "$lintian_tmp"
[ "$status" -eq 0 ] || exit "$status"
echo "lintian: no error, no warning"
wheel=$("$root/scripts/build-wheel.sh" "$root/dist" "$build/libcodewash.so.0")
echo "Wrote dist/$(basename "$wheel")"
