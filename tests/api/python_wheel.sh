#!/usr/bin/env bash
# The Python package as a user gets it: the wheel built with Debian's python3-build from the
# sources and the built library, installed offline with pip into a new venv, passes the
# module's tests there on the copy of the library it carries, and a type checker reading the
# installed package accepts a typed caller and refuses exactly its marked wrong calls.
#   tests/api/python_wheel.sh LIBRARY PROGRAM VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
library=$(realpath "$1")
program=$(realpath "$2")
version=$3
python=/usr/bin/python3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "$*" >&2
  exit 1
}

wheel=$(bash "$root/scripts/build-wheel.sh" "$scratch/dist" "$library")
platform=$("$python" -c 'import sysconfig; print(sysconfig.get_platform().replace("-", "_"))')
[ "$(basename "$wheel")" = "codewash-$version-py3-none-$platform.whl" ] ||
  fail "The wheel is $(basename "$wheel"), not codewash-$version-py3-none-$platform.whl"

# Offline: no index, no cache, no user's pip configuration.
"$python" -m venv "$scratch/venv"
PIP_CONFIG_FILE=/dev/null PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$scratch/venv/bin/pip" install --quiet --no-index "$wheel"

# Run from elsewhere than the sources, with no path to them or to the built library: the
# package imported is the installed one.
cd "$scratch"
unset PYTHONPATH CODEWASH_LIBRARY
installed=$("$scratch/venv/bin/python" -B -c 'import codewash; print(codewash.__file__)')
case $installed in
  "$scratch/venv/"*) ;;
  *) fail "The venv imports codewash from $installed" ;;
esac
CODEWASH_PROGRAM=$program CODEWASH_SOURCE_DIR=$root CODEWASH_VERSION=$version \
  "$scratch/venv/bin/python" -B "$root/tests/api/test_codewash.py"

typed=$root/tests/api/python_typed_use.py
found=$("$python" -m mypy --strict --cache-dir=/dev/null --no-error-summary \
  --python-executable "$scratch/venv/bin/python" "$typed" | sed -n 's/^[^:]*:\([0-9]*\): error:.*/\1/p' |
  sort -n | uniq) || true
marked=$(grep -n '# wrong' "$typed" | cut -d: -f1)
[ "$found" = "$marked" ] || {
  "$python" -m mypy --strict --cache-dir=/dev/null --python-executable "$scratch/venv/bin/python" \
    "$typed" >&2 || true
  # shellcheck disable=SC2086  # the line numbers as words
  fail "mypy refused lines" $found "of $typed; the wrong ones are" $marked
}
echo "wheel: $(basename "$wheel") installs offline, passes the tests, and types its callers"
