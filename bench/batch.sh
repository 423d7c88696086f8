#!/usr/bin/env bash
# Times a board's worth of small display files: one call of codewash -d for all of them,
# against a loop of one call per file, both without a terminal, and prints the ratio.
# The files are the real display files of ../shared/corpus, topped up to COUNT with slices of
# the peers' generated corpus. The batch's outputs must equal the loop's, byte for byte.
#   [SHARED=DIR] bench/batch.sh [BUILD_DIR] [COUNT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/best_time.sh
source "$root/bench/best_time.sh"
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-200}
bin=$build/codewash
shared=${SHARED:-$root/../shared}  # SHARED: where it stands beside another checkout
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir gen loop batch

for f in "$shared"/corpus/*.pcb; do cp "$f" "gen/$(basename "$f" .pcb | tr a-z A-Z)"; done
have=$(find gen -type f | wc -l)
if [ "$have" -lt "$count" ]; then
  # Slices of about 5 KB, the size of a typical bulletin, cut at line ends.
  python3 "$shared/peers/gen_corpus.py" --mb 1 CORPUS.PCB >/dev/null
  split -n "l/$((count - have))" -a 3 -d CORPUS.PCB gen/BLT
  rm CORPUS.PCB
fi
files=(gen/*)
bytes=$(cat "${files[@]}" | wc -c)

loop() { for f in "${files[@]}"; do "$bin" -q -o "loop/${f#gen/}" -- "$f" || true; done; }
batch() { "$bin" -d batch -- "${files[@]}" || true; }

loop_s=$(best loop)
batch_s=$(best batch)
diff -r loop batch >/dev/null || { echo "the batch's outputs differ from the loop's" >&2; exit 1; }
printf '%d files, %d bytes\n' "${#files[@]}" "$bytes"
printf 'loop of one call per file: %8.3f s\n' "$loop_s"
printf 'one call with -d:          %8.3f s\n' "$batch_s"
printf 'ratio batch/loop:          %8.3f (the target: at most 0.100)\n' \
  "$(echo "$batch_s / $loop_s" | bc -l)"
