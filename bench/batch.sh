#!/usr/bin/env bash
# Times one call of codewash -d over folders of small display files, 201 to 100,000 of them,
# its inputs listed on --files-from as find -print0 writes them:
#   - into a new folder every run, and again into the folder that then holds every output;
#   - beside the peers over the same files: find -exec sed -i -E -f strip.sed {} + (each run
#     on a fresh copy) and cp of the folder (the floor), as ratios;
#   - the time per file, flat from the smallest folder to the largest (at most 1.5 times);
#   - the peak memory of the call into a new folder, flat in the number of files (each count
#     within 1.25 times that of 2,000 files);
#   - at the smallest count, the pictures of --format=png against the pages of --format=html.
# At the smallest count the outputs must equal those of a loop of one call per file, byte for
# byte, and that loop's time is shown beside the batch's.
# The files are the real display files of ../shared/corpus, topped up with slices of about
# 2 KB of the peers' generated corpus, cut at line ends. Machines differ: compare the ratios.
#   [SHARED=DIR] bench/batch.sh [BUILD_DIR] [COUNT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/best_time.sh
source "$root/bench/best_time.sh"
# shellcheck source=scripts/confined.sh
source "$root/scripts/confined.sh"
build=$(cd "${1:-$root/build}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(201 2000 20000 100000)
bin=$build/codewash
shared=${SHARED:-$root/../shared}  # SHARED: where it stands beside another checkout
sed_script=$shared/peers/strip.sed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Every run of the program has a root of its own (its failures log there) and is timed inside
# it; the peers run as they are.
mkdir roots
confined_roots=$work/roots
confined_binds=(--ro-bind "$build" "$build" --bind "$work" "$work")
export bin

slice=2000
largest=0
for count in "${counts[@]}"; do [ "$count" -gt "$largest" ] && largest=$count; done
python3 "$shared/peers/gen_corpus.py" --mb $(((largest * slice + 999999) / 1000000)) \
  CORPUS.PCB >/dev/null 2>&1

# gen: COUNT inputs; list: their names, NUL-ended.
make_inputs() {
  local count=$1 have
  rm -rf gen && mkdir gen
  for f in "$shared"/corpus/*.pcb; do cp "$f" "gen/$(basename "$f" .pcb | tr a-z A-Z)"; done
  have=$(find gen -type f | wc -l)
  if [ "$have" -lt "$count" ]; then
    head -c $(((count - have) * slice)) CORPUS.PCB >PART.PCB
    split -n "l/$((count - have))" -a 6 -d PART.PCB gen/BLT
    rm PART.PCB
  fi
  find gen -type f -print0 | sort -z >list
}

new_folder() { rm -rf out; }
fresh_copy() { rm -rf sedcopy && cp -r gen sedcopy; }
no_copy() { rm -rf cpout; }
batch() { "$bin" -0 --files-from=list -d out; }
export -f batch
peer_sed() { LC_ALL=C find sedcopy -type f -exec sed -i -E -f "$sed_script" {} +; }
peer_cp() { cp -r gen cpout; }
ratio() { echo "$1 / $2" | bc -l; }

printf '%8s %10s %9s %9s %9s %9s %9s %8s %8s %8s %8s\n' files bytes new-s "us/file" full-s \
  "us/file" sed-s new/sed cp-s new/cp peak-MB
rows=()
for count in "${counts[@]}"; do
  make_inputs "$count"
  files=$(find gen -type f | wc -l)
  bytes=$(find gen -type f -print0 | du -cb --files0-from=- | tail -1 | cut -f1)
  find gen -type f -exec cat {} + >/dev/null
  # A small folder takes milliseconds, where a busy machine's noise shows most: more runs.
  export BEST_RUNS=3
  [ "$count" -le 2000 ] && BEST_RUNS=10
  new_s=$(best_after_confined new_folder batch)
  full_s=$(best_confined batch)
  sed_s=$(best_after fresh_copy peer_sed)
  cp_s=$(best_after no_copy peer_cp)
  new_folder
  confined /usr/bin/time -f %M -o peak "$bin" -0 --files-from=list -d out >/dev/null 2>&1
  peak_kb=$(tail -1 peak)
  if [ "$count" = "${counts[0]}" ]; then
    mkdir -p loop
    loop() { while IFS= read -r -d '' f; do "$bin" -q -o "loop/${f#gen/}" -- "$f" || true; done <list; }
    export -f loop
    loop_s=$(BEST_RUNS=3 best_confined loop)
    # The clock codes may see another minute in the second of two runs: then both again.
    same_as_loop() {
      new_folder && confined bash -c 'batch >/dev/null 2>&1 && loop' && diff -r loop out >/dev/null
    }
    same_as_loop || same_as_loop || { echo "the batch's outputs differ from the loop's" >&2; exit 1; }
    loop_note=$(printf '%d files: a loop of one call per file %.3f s, one call with -d %.3f s, ratio %.3f (at most 0.100)' \
      "$files" "$loop_s" "$new_s" "$(ratio "$new_s" "$loop_s")")
    rm -rf loop
    png_note="no font for --format=png"
    if [ -e /usr/share/consolefonts/default8x16.psf.gz ]; then
      html_s=$(best_after_confined new_folder "$bin" -0 --files-from=list --format=html -d out)
      png_s=$(best_after_confined new_folder "$bin" -0 --files-from=list --format=png -d out)
      png_kb=$(du -sk out | cut -f1)
      png_note=$(printf '%d files with -d: --format=png %.3f s, --format=html %.3f s, ratio %.2f; the pictures %d KB' \
        "$files" "$png_s" "$html_s" "$(ratio "$png_s" "$html_s")" "$png_kb")
    fi
  fi
  new_us=$(echo "$new_s * 1000000 / $files" | bc -l)
  full_us=$(echo "$full_s * 1000000 / $files" | bc -l)
  printf '%8d %10d %9.3f %9.1f %9.3f %9.1f %9.3f %8.3f %8.3f %8.2f %8.1f\n' "$files" "$bytes" \
    "$new_s" "$new_us" "$full_s" "$full_us" "$sed_s" "$(ratio "$new_s" "$sed_s")" "$cp_s" \
    "$(ratio "$new_s" "$cp_s")" "$(echo "$peak_kb / 1024" | bc -l)"
  rows+=("$files $new_us $full_us $(ratio "$new_s" "$sed_s") $(ratio "$new_s" "$cp_s") $peak_kb")
  rm -rf out sedcopy cpout
done

echo "$loop_note"
echo "$png_note"
# The goals over every folder size.
spread() { printf '%s\n' "${rows[@]}" | awk -v c="$1" \
  'NR == 1 || $c > hi { hi = $c } NR == 1 || $c < lo { lo = $c } END { printf "%.2f", hi / lo }'; }
printf 'time per file, highest/lowest, into a new folder: %s (at most 1.50)\n' "$(spread 2)"
printf 'time per file, highest/lowest, into a full one:   %s (at most 1.50)\n' "$(spread 3)"
read -r _ _ _ _ _ peak_first <<<"${rows[0]}"
read -r _ _ _ _ _ peak_last <<<"${rows[${#rows[@]} - 1]}"
for row in "${rows[@]}"; do
  read -r files _ _ sed_ratio cp_ratio _ <<<"$row"
  [ "$files" -ge 20000 ] && printf '%d files: %.3f of sed'"'"'s time (at most 0.500)\n' "$files" "$sed_ratio"
  printf '%d files: %.2f times cp'"'"'s time (at most 3.00)\n' "$files" "$cp_ratio"
done
# Below about 2,000 files not every worker has taken enough files to fill its buffers: the
# peaks are judged against the first count of at least 2,000 (else the smallest).
peak_files=""
for row in "${rows[@]}"; do
  read -r files _ _ _ _ peak_kb <<<"$row"
  if [ -z "$peak_files" ] && [ "$files" -ge 2000 ]; then peak_files=$files peak_base=$peak_kb; fi
done
[ -n "$peak_files" ] || read -r peak_files _ _ _ _ peak_base <<<"${rows[0]}"
for row in "${rows[@]}"; do
  read -r files _ _ _ _ peak_kb <<<"$row"
  printf '%d files: peak memory %.1f MB, %.2f times that of %d files (at most 1.25)\n' \
    "$files" "$(echo "$peak_kb / 1024" | bc -l)" "$(ratio "$peak_kb" "$peak_base")" "$peak_files"
done
printf 'peak memory, largest/smallest: %.2f (%d KB against %d KB)\n' \
  "$(ratio "$peak_last" "$peak_first")" "$peak_last" "$peak_first"
