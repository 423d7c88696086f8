#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds tests/api/strip_file.c against it with
# `pkg-config --cflags --libs codewash`, and runs it beside the program's `-o -` over the
# examples and ../shared/corpus under several option sets, both with the same clock reading
# and environment: output bytes and exit codes must be the same, a failure must be named in
# the same words, and the report must be the one --report writes.
#   tests/api/compare_cli.sh BUILD_DIR CODEWASH
set -euo pipefail
build=$(realpath "$1")
program=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/usr" --component libcodewash-dev >/dev/null
cmake --install "$build" --prefix "$scratch/usr" --component libcodewash0 >/dev/null
PKG_CONFIG_PATH=$(dirname "$(find "$scratch/usr" -name codewash.pc)")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir codewash)
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror "$root/tests/api/strip_file.c" -o "$scratch/strip_file" \
  $(pkg-config --cflags --libs codewash) -Wl,-rpath,"$libdir"

inputs=("$root"/examples/*)
# Files with a line that fails, each its own way.
printf 'one\r\nName@POS:1@x\r\ntwo\r\n' >"$scratch/POS.PCB"
printf 'one\r\nwait @DELAY:5\r\n' >"$scratch/DELAY.PCB"
inputs+=("$scratch/POS.PCB" "$scratch/DELAY.PCB")
[ -d "$root/../shared/corpus" ] && inputs+=("$root"/../shared/corpus/*)
# The program's options in front, its option words, and the library's flags for the same.
sets=("||" "|;RBLANK|-rblank" "|;UPCASE|-upcase" "|;LOCASE;RBLANK|-locase -rblank"
  "|;UPCASE;LOCASE|-upcase -locase" "--lf||-lf" "--all-codes||-all-codes"
  "--all-codes --lf|;UPCASE|-all-codes -lf -upcase" "--format=utf8||-format=utf8"
  "--format=ansi --all-codes||-format=ansi -all-codes" "--format=html|;RBLANK|-format=html -rblank")
# libfaketime preloaded, not the faketime wrapper, which fails on a killed run's /dev/shm files.
faketime=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -1)
fixed=(env -i PATH=/usr/bin:/bin TZ=UTC USER=SYSOP BBS=BRAMBLE FAKETIME_DONT_FAKE_MONOTONIC=1
  LD_PRELOAD="$faketime" FAKETIME='@1994-12-21 13:05:00')

# A failing run appends to the error log at the root: each run of the program gets a fresh
# root of its own, so the machine's "/" is left as it was.
confined() {
  local top
  top=$(mktemp -d "$scratch/root.XXXXXX")
  bwrap --bind "$top" / --ro-bind /usr /usr --symlink usr/bin /bin --symlink usr/lib /lib \
    --symlink usr/lib64 /lib64 --ro-bind /etc /etc --dev /dev --proc /proc \
    --bind "$scratch" "$scratch" --ro-bind "$program" "$program" --ro-bind "$path" "$path" \
    --chdir "$scratch" -- "$@"
}

runs=0 differ=0
for input in "${inputs[@]}"; do
  [ -f "$input" ] || continue
  path=$(realpath "$input")
  for set in "${sets[@]}"; do
    IFS='|' read -r front words flags <<<"$set"
    # shellcheck disable=SC2086
    (confined "${fixed[@]}" "$program" $front -o - "$path$words" \
      >"$scratch/cli.out" 2>"$scratch/cli.err" </dev/null; echo $? >"$scratch/cli.rc") || true
    # The same environment as the program saw: the caller passes its own.
    # shellcheck disable=SC2086
    ("${fixed[@]}" "$scratch/strip_file" $flags "$path" 12-21-1994 13:05:00 >"$scratch/lib.out" \
      2>"$scratch/lib.err"
      echo $? >"$scratch/lib.rc") || true
    runs=$((runs + 1))
    if ! cmp -s "$scratch/cli.out" "$scratch/lib.out" || ! cmp -s "$scratch/cli.rc" "$scratch/lib.rc"; then
      differ=$((differ + 1))
      echo "differs: $front $input$words (exit $(cat "$scratch/cli.rc") and $(cat "$scratch/lib.rc"))" >&2
    elif [ "$(cat "$scratch/lib.rc")" != 0 ]; then
      # The program's line may add a hint after the cause.
      named=$(tail -n 1 "$scratch/cli.err")
      if [ "${named#"$(cat "$scratch/lib.err")"}" = "$named" ]; then
        differ=$((differ + 1))
        echo "named otherwise: $input: $named / $(cat "$scratch/lib.err")" >&2
      fi
    fi
  done
  # The report, as --report writes it for a run that succeeds.
  for set in "||" "|;RBLANK|-rblank" "--all-codes --lf|;UPCASE|-all-codes -lf -upcase"; do
    IFS='|' read -r front words flags <<<"$set"
    rm -f "$scratch/cli.json"
    # shellcheck disable=SC2086
    (confined "${fixed[@]}" "$program" $front --report="$scratch/cli.json" \
      -o /dev/null "$path$words" >/dev/null 2>&1 </dev/null; echo $? >"$scratch/cli.rc") || true
    [ -f "$scratch/cli.json" ] || : >"$scratch/cli.json"
    # shellcheck disable=SC2086
    ("${fixed[@]}" "$scratch/strip_file" -report $flags "$path" 12-21-1994 13:05:00 \
      >"$scratch/lib.json" 2>/dev/null; echo $? >"$scratch/lib.rc") || true
    runs=$((runs + 1))
    if ! cmp -s "$scratch/cli.json" "$scratch/lib.json" || ! cmp -s "$scratch/cli.rc" "$scratch/lib.rc"; then
      differ=$((differ + 1))
      echo "report differs: $front $input$words (exit $(cat "$scratch/cli.rc") and $(cat "$scratch/lib.rc"))" >&2
    fi
  done
done
echo "$runs runs, $differ differ"
[ "$differ" -eq 0 ] && [ "$runs" -gt 0 ]
