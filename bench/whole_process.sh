#!/usr/bin/env bash
# Times the real program on a large display file made from the corpus, without a terminal,
# beside cat and a sed script that does a small part of the same work. Machines differ:
# compare the ratios printed, not the seconds.
#   bench/whole_process.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

corpus=("$root"/../shared/corpus/*.pcb)
[ -e "${corpus[0]}" ] || corpus=("$root"/examples/*.PCB)
# Each file up to its Ctrl-Z, so the big file is one long display file.
for file in "${corpus[@]}"; do sed -z 's/\x1a.*//' "$file" | tr -d '\000'; done >"$work/one"
: >"$work/BIG.PCB"
while [ "$(stat -c %s "$work/BIG.PCB")" -lt $((megabytes * 1024 * 1024)) ]; do
  cat "$work/one" >>"$work/BIG.PCB"
done
size=$(stat -c %s "$work/BIG.PCB")

# Wall and CPU seconds of one run. A strip run ends with 12 timer ticks (0.66 s) of waits
# on purpose, so its CPU time is the fairer figure.
report() {
  local name=$1 real user sys cpu
  shift
  TIMEFORMAT='%R %U %S'
  read -r real user sys < <({ time "$@" >/dev/null 2>&1 </dev/null; } 2>&1)
  cpu=$(echo "$user + $sys" | bc -l)
  printf '%-26s wall %7.3f s %8.1f MB/s   cpu %7.3f s %8.1f MB/s\n' "$name" "$real" \
    "$(echo "$size / 1048576 / $real" | bc -l)" "$cpu" "$(echo "$size / 1048576 / ($cpu + 0.0005)" | bc -l)"
}

cd "$work"
cat BIG.PCB >/dev/null  # into the page cache
report "cat" cat BIG.PCB
report "sed (three codes only)" sed -E 's/@X[0-9A-F]{2}//g; s/@CLS@//g; s/@USER@/Tobin Vale/g' BIG.PCB
report "codewash" "$build/codewash" big.pcb
report "codewash RBLANK UPCASE" "$build/codewash" 'big.pcb;RBLANK;UPCASE'
report "codewash ENCRIPT" "$build/codewash" 'big.pcb;ENCRIPT'
