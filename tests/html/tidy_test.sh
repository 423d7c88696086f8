#!/usr/bin/env bash
# The HTML page of every example and real display file validates as HTML5: tidy reports
# neither an error nor a warning.
# Usage: tidy_test.sh CODEWASH TIDY SOURCE_DIR
set -uo pipefail
codewash=$1 tidy=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 count=0
for file in "$source"/examples/*.PCB "$source"/../shared/corpus/*.pcb; do
  [ -e "$file" ] || continue
  page=$work/$(basename "$file").html
  "$codewash" --format=html -o "$page" "$file" </dev/null >/dev/null 2>&1 ||
    { echo "$file: codewash failed"; failures=1; continue; }
  if ! "$tidy" -q -e "$page" >"$work/tidy.out" 2>&1; then
    echo "$file:"
    cat "$work/tidy.out"
    failures=1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no display files found"; exit 1; }
[ "$failures" -eq 0 ] && echo "$count pages validate"
exit "$failures"
