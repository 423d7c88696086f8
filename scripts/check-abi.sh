#!/usr/bin/env bash
# Holds the shared library's ABI to the baseline in abi/libcodewash.abi (abidw's XML, from
# Debian's abigail-tools): fails when abidiff finds a change that breaks programs built
# against the baseline; a compatible change (an addition) passes with a note to update it.
# Needs a build with debug information (RelWithDebInfo, or the package's flags).
#   scripts/check-abi.sh LIBRARY            compare
#   scripts/check-abi.sh LIBRARY --update   write the baseline anew from LIBRARY
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
library=$(realpath "$1")
baseline=$root/abi/libcodewash.abi
command -v abidiff >/dev/null || "$root/scripts/install-deps.sh" test

# Only what include/ declares and the library exports; no path of this machine.
dump() {
  abidw --headers-dir "$root/include" --drop-private-types --exported-interfaces-only \
    --drop-undefined-syms --no-corpus-path --no-show-locs --no-comp-dir-path "$library" |
    sed "s|path='$root/|path='|"
}

if [ "${2:-}" = --update ]; then
  dump >"$baseline"
  echo "Wrote ${baseline#"$root"/}"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Any change but an addition breaks some caller: a renumbered enumerator, a changed
# parameter or field, a removed function. abidiff's exit status is a bit set: 1 an error,
# 2 a usage error, 4 a change, 8 an incompatible change.
compare() {
  abidiff --headers-dir2 "$root/include" --drop-private-types --exported-interfaces-only "$@" \
    "$baseline" "$library"
}
status=0
compare --no-added-syms >"$scratch/report" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$scratch/report"
  echo "The library's ABI differs from abi/libcodewash.abi (abidiff: $status)" >&2
  exit 1
fi
if ! compare >"$scratch/report"; then
  cat "$scratch/report"
  echo "An addition to the ABI: run scripts/check-abi.sh LIBRARY --update and commit the baseline"
fi
echo "ABI: compatible with abi/libcodewash.abi"
