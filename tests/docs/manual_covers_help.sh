#!/usr/bin/env bash
# Every option the program's --help names is in the manual page and in the bash completion,
# and every option word it names is in the manual: they must not drift apart. No mdoc macro
# shows in the rendered page as text.
# Usage: manual_covers_help.sh CODEWASH MANUAL MANDOC COMPLETION
# Exits 77 (skipped) while the program has no --help.
set -uo pipefail
help=$("$1" --help </dev/null 2>/dev/null) || exit 77
# The rendered page, without the overstrikes of bold and underlined text.
manual=$("$3" -Tascii "$2" | sed 's/.\x08//g')
failures=0
# A macro that does not start its line is printed as it is (".Cm utf8").
if macros=$(grep -nE '(^|[[:space:](])\.(Cm|Fl|Ar|Ic|Li|Pa|Ql|Dq|Pq|Sy|Nm|Op|Ev|Dv|Xr)( |$)' <<<"$manual"); then
  echo "The manual shows macros as text:"
  echo "$macros"
  failures=1
fi
while read -r option; do
  [ -n "$option" ] || continue
  grep -qF -- "$option" <<<"$manual" || { echo "The manual lacks $option"; failures=1; }
  grep -qE -- "(^|[ '])$option([ =']|\$)" "$4" ||
    { echo "The completion lacks $option"; failures=1; }
done < <(grep -oE '(^|[][ ,|])--?[A-Za-z][A-Za-z-]*' <<<"$help" | sed 's/^[][ ,|]//' | sort -u)
for word in RBLANK UPCASE LOCASE ENCRIPT DECRIPT; do
  grep -qF "$word" <<<"$help" && ! grep -qF "$word" <<<"$manual" &&
    { echo "The manual lacks $word"; failures=1; }
done
[ "$failures" -eq 0 ] && echo "manual and completion: name every option --help names"
exit "$failures"
