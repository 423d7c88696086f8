#!/usr/bin/env bash
# Runs two builds of the program side by side over the examples and the real display files
# (../shared/corpus when it is there) under a fixed clock and environment, with DOS-style
# command lines and with this port's options, and fails when any run's work file, standard
# output or exit code differs.
#   scripts/compare-builds.sh OLD_BINARY NEW_BINARY
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
new=$(realpath "$2")
# The clock is fixed by preloading libfaketime itself: the faketime wrapper fails once /dev/shm
# holds a killed run's files under a reused process id.
faketime_lib() { compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -1; }
[ -n "$(faketime_lib)" ] || scripts/install-deps.sh test
fixed_clock=(LD_PRELOAD="$(faketime_lib)" FAKETIME='@1994-12-21 13:05:00')

inputs=(examples/*)
[ -d ../shared/corpus ] && inputs+=(../shared/corpus/*)
# DOS-style tails: the file with its option words. Port options go in front.
words=("" ";RBLANK" ";UPCASE" ";LOCASE;RBLANK" ";RBLANK;UPCASE;LOCASE" ";ENCRIPT" ";DECRIPT")
fronts=("" "--lf" "--all-codes" "-j 1" "-j 3" "-o -" "--all-codes --lf -o -")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A failing run appends to the error log at the root: every run gets a root of its own.
# shellcheck source=scripts/confined.sh
source scripts/confined.sh
mkdir "$scratch/roots"
confined_roots=$scratch/roots
confined_binds=(--bind "$scratch" "$scratch" --ro-bind "$old" "$old" --ro-bind "$new" "$new")
for folder in examples ../shared/corpus; do
  [ -d "$folder" ] && confined_binds+=(--ro-bind "$(realpath "$folder")" "$(realpath "$folder")")
done

run() {  # run BINARY FOLDER ARGS...: the exit code into FOLDER/rc, the outputs beside it
  local binary=$1 folder=$2
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && confined env -i PATH=/usr/bin:/bin TZ=UTC USER=SYSOP BBS=BRAMBLE \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "${fixed_clock[@]}" "$binary" "$@" >stdout 2>/dev/null </dev/null; echo $? >rc) || true
}

runs=0 differ=0
for input in "${inputs[@]}"; do
  [ -f "$input" ] || continue
  path=$(realpath "$input")
  for front in "${fronts[@]}"; do
    for word in "${words[@]}"; do
      # shellcheck disable=SC2086
      run "$old" "$scratch/old" $front "$path$word"
      # shellcheck disable=SC2086
      run "$new" "$scratch/new" $front "$path$word"
      runs=$((runs + 1))
      if ! diff -r "$scratch/old" "$scratch/new" >/dev/null; then
        differ=$((differ + 1))
        echo "differs: $front $input$word" >&2
      fi
      rm -rf "$scratch/old" "$scratch/new"
    done
  done
done
# Batches: every input in one call with -d, into a new folder and again into the full one,
# with a refused second input of one name; standard error is compared too.
batch_fronts=("-j 1" "" "--words=RBLANK -j 2" "--format=ansi" "--report=codes.json -j 3")
paths=()
for input in "${inputs[@]}"; do [ -f "$input" ] && paths+=("$(realpath "$input")"); done
paths+=("${paths[0]}")
batch_run() {  # batch_run BINARY FOLDER ARGS...: as run, standard error kept in FOLDER/stderr
  local binary=$1 folder=$2
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && confined env -i PATH=/usr/bin:/bin TZ=UTC USER=SYSOP BBS=BRAMBLE \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "${fixed_clock[@]}" "$binary" "$@" >stdout 2>stderr </dev/null; echo $? >rc) || true
}
for front in "${batch_fronts[@]}"; do
  for round in new full; do
    # shellcheck disable=SC2086
    batch_run "$old" "$scratch/old" $front -d out "${paths[@]}"
    # shellcheck disable=SC2086
    batch_run "$new" "$scratch/new" $front -d out "${paths[@]}"
    runs=$((runs + 1))
    if ! diff -r "$scratch/old" "$scratch/new" >/dev/null; then
      differ=$((differ + 1))
      echo "differs: $front -d into a $round folder" >&2
    fi
  done
  rm -rf "$scratch/old" "$scratch/new"
done
echo "$runs runs, $differ differ"
[ "$differ" -eq 0 ]
