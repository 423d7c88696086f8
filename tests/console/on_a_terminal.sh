#!/usr/bin/env bash
# Runs one command line on a pseudo-terminal of its own, through `script`, so that a Windows
# program under wine gets a console. The terminal's input stays open and empty: at the end
# of its input `script` would send the console a byte that reads as a key press.
#   tests/console/on_a_terminal.sh SECONDS COMMAND...
set -euo pipefail
limit=$1
shift
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"  # read and write: opening does not block, and reading never ends
rm -f "$fifo"
status=0
# bash runs the command whatever the login shell is (see ctrl_c_in_the_pause.sh).
SHELL=/bin/bash timeout --kill-after=10 "$limit" script -qefc "$*" /dev/null <&3 >/dev/null || status=$?
exit "$status"
