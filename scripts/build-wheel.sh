#!/usr/bin/env bash
# Builds the Python package's wheel into OUTDIR with Debian's python3-build, offline. Given the
# shared library, the wheel carries a stripped copy of it and is for this platform; without,
# it is for any, and loads the system's libcodewash0. The build runs on a copy of python/, as
# it writes beside its sources. Prints the wheel's path.
#   scripts/build-wheel.sh OUTDIR [LIBRARY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
library=${2:-}
python=${PYTHON:-/usr/bin/python3}
"$python" -c 'import build, setuptools, wheel' 2>/dev/null || {
  echo "The wheel needs Debian's python3-build, python3-setuptools and python3-wheel" \
    "(scripts/install-deps.sh package)" >&2
  exit 1
}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cp -r "$root/python" "$stage/source"
cp "$root/LICENSE" "$stage/source/"
find "$stage/source" -name __pycache__ -prune -exec rm -rf {} +
if [ -n "$library" ]; then
  strip --strip-unneeded -o "$stage/source/codewash/libcodewash.so.0" "$library"
fi
mkdir -p "$out"
# No isolation: the backend is Debian's, not one fetched for the build.
if ! "$python" -m build --no-isolation --wheel --outdir "$stage/dist" "$stage/source" \
  >"$stage/log" 2>&1; then
  cat "$stage/log" >&2
  exit 1
fi
wheel=$(cd "$stage/dist" && ls ./*.whl)
mv "$stage/dist/$wheel" "$out/"
echo "$out/${wheel#./}"
