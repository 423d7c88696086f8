#!/usr/bin/env bash
# The bash completion, called as bash calls it: COMP_WORDS and COMP_CWORD set, the replies read
# back from COMPREPLY. Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
# shellcheck source=/dev/null
source "$1"
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch BULLET1 BULLET2 welcome.pcb
mkdir txt
failures=0

# expect "WORDS..." "WANTED REPLIES, sorted, one line each"
expect() {
  local line=$1 wanted=$2 got
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _codewash
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
  if [ "$got" != "$wanted" ]; then
    printf 'FAIL: %s\n  wanted: %s\n  got:    %s\n' "$line" "${wanted//$'\n'/ }" \
      "${got//$'\n'/ }"
    failures=$((failures + 1))
  fi
}

expect "codewash BUL" $'BULLET1\nBULLET2'
expect "codewash 'BUL" $'BULLET1\nBULLET2'
expect "codewash --lf -- wel" "welcome.pcb"
expect "codewash -o BUL" $'BULLET1\nBULLET2'
expect "codewash -o out --lf" "--lf"
expect "codewash --ver" "--version"
expect "codewash --out" $'--output-dir=\n--output='
expect "codewash BULLET1 --l" ""
expect "codewash 'BULLET1;" $'BULLET1;DECRIPT\nBULLET1;ENCRIPT\nBULLET1;LOCASE\nBULLET1;RBLANK\nBULLET1;UPCASE'
expect "codewash 'BULLET1;R" "BULLET1;RBLANK"
expect "codewash 'BULLET1;rb" "BULLET1;rblank"
expect "codewash 'BULLET1;RBLANK;" $'BULLET1;RBLANK;DECRIPT\nBULLET1;RBLANK;ENCRIPT\nBULLET1;RBLANK;LOCASE\nBULLET1;RBLANK;UPCASE'
expect "codewash \"welcome.pcb;up" "welcome.pcb;upcase"
expect "codewash -d " "txt"
expect "codewash -d txt BULLET1 BUL" $'BULLET1\nBULLET2'
expect "codewash --words=RBLANK -d txt --q" "--quiet"
expect "codewash --output-d" "--output-dir="
expect "codewash --words " ""
expect "codewash --files-from " $'BULLET1\nBULLET2\ntxt\nwelcome.pcb'
expect "codewash --files-from LIST -0 --nu" "--null"
expect "codewash --fi" "--files-from="
# As bash hands them over: COMP_WORDBREAKS holds "=", so "--format=ut" comes as three words.
expect "codewash --format =" $'ansi\nctrl-a\nhtml\nhtml-fragment\npcboard\npipe\npng\ntext\nutf8'
expect "codewash --format = ut" "utf8"
expect "codewash --format = html" $'html\nhtml-fragment'
expect "codewash --format=ut" "--format=utf8"
expect "codewash --macros = k" "keep"
expect "codewash --macros=s" "--macros=sample"
expect "codewash --output = BUL" $'BULLET1\nBULLET2'
expect "codewash --output-dir = t" "txt"
expect "codewash --report = wel" "welcome.pcb"
expect "codewash --format = utf8 wel" "welcome.pcb"
expect "codewash --format utf8 wel" "welcome.pcb"
expect "codewash --format = utf8 --l" "--lf"
expect "codewash --report wel" "welcome.pcb"
expect "codewash --files-from = BUL" $'BULLET1\nBULLET2'

[ "$failures" -eq 0 ] && echo "completion: all cases pass"
exit "$((failures > 0))"
