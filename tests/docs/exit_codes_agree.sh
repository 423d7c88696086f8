#!/usr/bin/env bash
# The table of exit codes is one table: --help, the manual page's EXIT STATUS and the README's
# "Exit codes" table list the same codes with the same words, in the same order.
# Usage: exit_codes_agree.sh CODEWASH MANUAL MANDOC README
set -uo pipefail

# Each source as "CODE<TAB>meaning" lines, blanks squeezed and the README's backticks gone.
from_help() {
  "$1" --help | sed -n '/^Exit status:/,$p' | sed 1d |
    awk '/^  [^ ]/ { if (row) print row; sub(/^ +/, ""); code = $1; sub(/^[^ ]+ +/, "");
                    row = code "\t" $0; next }
         /^   +[^ ]/ { sub(/^ +/, ""); row = row " " $0 } END { if (row) print row }'
}
from_manual() {
  "$1" -Tascii "$2" | sed 's/.\x08//g' | sed -n '/^EXIT STATUS/,/^$/p' | sed 1d |
    awk '/^     [^ ]/ { if (row) print row; sub(/^ +/, ""); code = $1; sub(/^[^ ]+ +/, "");
                        row = code "\t" $0; next }
         /^      +[^ ]/ { sub(/^ +/, ""); row = row " " $0 } END { if (row) print row }'
}
from_readme() {
  sed -n '/^| code | meaning |$/,/^$/p' "$1" | sed '1,2d;/^$/d' | tr -d '`' |
    sed -E 's/^\| *([^ |]+) *\| *(.*[^ ]) *\|$/\1\t\2/'
}

help=$(from_help "$1" | tr -s ' ')
manual=$(from_manual "$3" "$2" | tr -s ' ')
readme=$(from_readme "$4" | tr -s ' ')
failures=0
[ "$(wc -l <<<"$help")" -ge 8 ] || { echo "--help lists too few exit codes:"; echo "$help"; failures=1; }
if [ "$manual" != "$help" ]; then
  echo "The manual's exit codes differ from --help's:"
  diff <(echo "$help") <(echo "$manual")
  failures=1
fi
if [ "$readme" != "$help" ]; then
  echo "The README's exit codes differ from --help's:"
  diff <(echo "$help") <(echo "$readme")
  failures=1
fi
[ "$failures" -eq 0 ] && echo "exit codes: one table in --help, the manual and the README"
exit "$failures"
