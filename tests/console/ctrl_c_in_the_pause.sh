#!/usr/bin/env bash
# The real program under wine, on a console: a failure's report pauses ten seconds, and a
# Ctrl-C typed meanwhile ends the run at once with 130, its log already written. The run's
# drive is a scratch folder of its own, so "\BRAMBLE.ERR" lands there.
#   tests/console/ctrl_c_in_the_pause.sh WINE CODEWASH_EXE SOURCE_DIR
set -euo pipefail
wine=$1 exe=$2 source=$3
: "${WINEPREFIX:?the wine prefix of the build}"
scratch=$(mktemp -d)
drive="$WINEPREFIX/dosdevices/w:"
cleanup() {
  rm -f "$drive"
  rm -rf "$scratch"
}
trap cleanup EXIT
ln -sfn "$scratch" "$drive"
mkdir -p "$scratch/work/Strip.\$\$\$"  # a folder where the work file goes: failure 75
cp "$source/examples/WELCOME.PCB" "$scratch/work/"
cd "$scratch/work"

# The terminal's input: held open here, so the Ctrl-C can be typed into it.
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
# bash, not the login shell: a Ctrl-C typed into the terminal reaches the shell too, and dash
# then ends without running the rest of its command; bash goes on when the program it waited
# for handled the Ctrl-C itself.
SHELL=/bin/bash timeout 240 script -qefc "'$wine' '$exe' WELCOME.PCB; echo \$? >status.txt" /dev/null <&3 \
  >/dev/null &
runner=$!

# The report is on the screen once the log has its four lines; then the pause runs. Wine may
# take its time to start on a loaded machine: the wait is long, and ends as soon as it can.
deadline=$((SECONDS + 180))
until [ -f "$scratch/BRAMBLE.ERR" ] && [ "$(tr -cd '\n' <"$scratch/BRAMBLE.ERR" | wc -c)" -ge 4 ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "no report in the log within 180 s" >&2; exit 1; }
  sleep 0.1
done
sent=$SECONDS
printf '\003' >&3
wait "$runner" || true
took=$((SECONDS - sent))

status=$(cat status.txt 2>/dev/null || echo none)
echo "exit status $status, $took s after the Ctrl-C"
printf 'the log:\n%s\n' "$(cat "$scratch/BRAMBLE.ERR" 2>/dev/null)"
[ "$status" = 130 ] || { echo "expected exit status 130" >&2; exit 1; }
[ "$took" -lt 8 ] || { echo "the pause was not cut short" >&2; exit 1; }
grep -q '^Path/file access error opening:' "$scratch/BRAMBLE.ERR"
