# shellcheck shell=bash
# Sourced by the benchmarks and the comparison scripts. A failing run of the program appends
# to the error log in the root ("/BRAMBLE.ERR"), so every run gets a fresh root of its own
# under bubblewrap and the machine's "/" is left as it was.
#   confined_roots=DIR   a scratch folder the roots are made in (removed with it)
#   confined_binds=(--bind PATH PATH --ro-bind PATH PATH ...)   what the run needs besides /usr
#                        and /etc, its working folder among them
#   confined COMMAND...          COMMAND in its own root, in the same working folder
#   confined_time COMMAND...     the wall seconds of COMMAND, measured inside its root, so that
#                                setting the root up is not counted
#   best_confined COMMAND...     as best (bench/best_time.sh), every run confined_time
#   best_after_confined PREPARE COMMAND...   as best_after, every run confined_time
confined_binds=()
confined() {
  local top status=0
  top=$(mktemp -d "${confined_roots:?}/root.XXXXXX")
  bwrap --bind "$top" / --ro-bind /usr /usr --symlink usr/bin /bin --symlink usr/lib /lib \
    --symlink usr/lib64 /lib64 --ro-bind /etc /etc --dev /dev --proc /proc \
    "${confined_binds[@]}" --chdir "$PWD" -- "$@" || status=$?
  rm -rf "$top"
  return "$status"
}
# Functions of the caller's are exported to the inner shell by the caller (export -f).
confined_time() {
  # shellcheck disable=SC2016 # expanded by the inner shell
  confined /usr/bin/bash -c 'TIMEFORMAT=%R; { time "$@" >/dev/null 2>&1 </dev/null; } 2>&1' _ "$@"
}
best_confined() {
  local best="" t
  for _ in $(seq "${BEST_RUNS:-3}"); do
    t=$(confined_time "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
best_after_confined() {
  local prepare=$1 best="" t
  shift
  for _ in $(seq "${BEST_RUNS:-3}"); do
    "$prepare"
    t=$(confined_time "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
