#!/usr/bin/env bash
# Times the real program beside its peers, in one run so that the ratios compare:
#   - 100 MB of display files (the peers' generated corpus): codewash without a terminal,
#     in a pseudo-terminal and with one thread, against the sed script and cat; one thread
#     against a line splitter (bench/line_splitter.cc) and each -j against cat; the formats
#     and --report against the plain text at -j4, and utf8 against the plain text and iconv;
#     the board dialects against ansi on one thread and against the plain text at -j4; png
#     at -j4 against -j1;
#   - a batch loop over the real display files of ../shared/corpus, one run a file, against
#     the same loop with the sed script;
#   - hostile single lines (environment codes and other codes) at two sizes;
#   - the peak memory of a run, and rows of peak memory against its goals: NULs and /dev/zero
#     flat, a single hostile line at most 12 times its size;
#   - short lines that each hold an environment code, plain and as ansi.
# Machines differ: compare the ratios printed, not the seconds.
#   bench/whole_process.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/best_time.sh
source "$root/bench/best_time.sh"
# shellcheck source=scripts/confined.sh
source "$root/scripts/confined.sh"
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-100}
bin=$build/codewash
peers=$root/../shared/peers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Every run of the program has a root of its own (its failures log there) and is timed inside
# it; the peers run as they are.
mkdir "$work/roots"
confined_roots=$work/roots
confined_binds=(--ro-bind "$build" "$build" --bind "$work" "$work")
export bin

python3 "$peers/gen_corpus.py" --mb "$megabytes" CORPUS.PCB
size=$(stat -c %s CORPUS.PCB)
cat CORPUS.PCB >/dev/null # into the page cache

in_pty() { script -qec "$*" /dev/null; }
# One run, given up after two minutes.
once() {
  local t
  TIMEFORMAT=%R
  t=$({ time timeout 120 "$@" >/dev/null 2>&1 </dev/null; } 2>&1) || true
  echo "$t"
}

sed_s=$(best "$peers/run-sed.sh" CORPUS.PCB PEER.OUT)
cat_s=$(best "$peers/run-cat.sh" CORPUS.PCB PEER.OUT)
row() {
  local name=$1 seconds=$2
  printf '%-34s %7.3f s %8.1f MB/s %7.2fx sed %6.2fx cat\n' "$name" "$seconds" \
    "$(echo "$size / 1000000 / $seconds" | bc -l)" "$(echo "$sed_s / $seconds" | bc -l)" \
    "$(echo "$cat_s / $seconds" | bc -l)"
}
echo "== $((size / 1000000)) MB of display files"
row "cat" "$cat_s"
row "sed script" "$sed_s"
row "codewash, no terminal" "$(best_confined "$bin" CORPUS.PCB)"
j1_s=$(best_confined "$bin" -j1 CORPUS.PCB)
row "codewash, no terminal, -j1" "$j1_s"
# One thread against the floor of any program that reads a file a line at a time: read,
# find each LF, write (goal: within 2x).
splitter_s=$(best "$build/bench/line_splitter" CORPUS.PCB PEER.OUT)
row "line splitter" "$splitter_s"
printf '  -j1 takes %.2fx the splitter'"'"'s time (at most 2)\n' "$(echo "$j1_s / $splitter_s" | bc -l)"
# Every core against cat of the same file, side by side (goal: cat's speed).
for jobs in 2 3 4 8; do
  jobs_s=$(best_confined "$bin" -j$jobs CORPUS.PCB)
  cat_now_s=$(best "$peers/run-cat.sh" CORPUS.PCB PEER.OUT)
  row "codewash -j$jobs" "$jobs_s"
  printf '  %.2fx cat'"'"'s speed beside it (at least 1)\n' "$(echo "$cat_now_s / $jobs_s" | bc -l)"
done
# The formats and --report read every line a second time beside the plain pass, on the same
# workers: at -j4, each within 2x of the plain text's time at -j4, and utf8 at least twice as
# fast as the plain text piped through iconv.
j4_s=$(best_confined "$bin" -j4 -o - CORPUS.PCB)
row "codewash -j4 -o -" "$j4_s"
for reading in --format=utf8 --format=ansi --format=html --format=html-fragment --report; do
  reading_s=$(best_confined "$bin" -j4 $reading -o - CORPUS.PCB)
  row "codewash -j4 $reading" "$reading_s"
  printf '  %.2fx the plain text'"'"'s time (at most 2)\n' "$(echo "$reading_s / $j4_s" | bc -l)"
  [ "$reading" = --format=utf8 ] && utf8_s=$reading_s
done
through_iconv() { "$1" -j4 -o - CORPUS.PCB | iconv -f CP437 -t UTF-8; }
export -f through_iconv
iconv_s=$(best_confined through_iconv "$bin")
row "codewash -j4 -o - | iconv" "$iconv_s"
printf '  --format=utf8 is %.2fx as fast (at least 2)\n' "$(echo "$iconv_s / $utf8_s" | bc -l)"
# On one thread the second reading costs what it costs.
row "codewash -j1 --format=html" "$(best_confined "$bin" -j1 --format=html -o - CORPUS.PCB)"
# A board's dialect writes CP437 and codes where the colour changes: on one thread no slower
# than ansi on one thread, where only the writing differs; at -j4 within 2x of the plain text
# at -j4, as the other formats.
ansi_s=$(best_confined "$bin" -j1 --format=ansi -o - CORPUS.PCB)
row "codewash -j1 --format=ansi" "$ansi_s"
for dialect in pipe ctrl-a pcboard "pipe --macros=keep" "pipe --macros=map"; do
  # shellcheck disable=SC2086 # the words are options
  dialect_s=$(best_confined "$bin" -j1 --format=$dialect -o - CORPUS.PCB)
  row "codewash -j1 --format=$dialect" "$dialect_s"
  printf '  %.2f of the ansi speed (at least 1)\n' "$(echo "$ansi_s / $dialect_s" | bc -l)"
  # shellcheck disable=SC2086
  dialect_s=$(best_confined "$bin" -j4 --format=$dialect -o - CORPUS.PCB)
  row "codewash -j4 --format=$dialect" "$dialect_s"
  printf '  %.2fx the plain text'"'"'s time (at most 2)\n' "$(echo "$dialect_s / $j4_s" | bc -l)"
done
# A picture of the first 2 MB: its bands are drawn and compressed on every core.
head -c 2000000 CORPUS.PCB | sed '$d' >PICTURE.PCB
png1_s=$(best_confined "$bin" -j1 --format=png -o - PICTURE.PCB)
png4_s=$(best_confined "$bin" -j4 --format=png -o - PICTURE.PCB)
printf '%-34s %7.3f s\n' "codewash -j1 --format=png, 2 MB" "$png1_s"
printf '%-34s %7.3f s %6.2fx as fast as -j1\n' "codewash -j4 --format=png, 2 MB" "$png4_s" \
  "$(echo "$png1_s / $png4_s" | bc -l)"
export -f in_pty
pty_s=$(best_confined in_pty "$bin" CORPUS.PCB)
row "codewash, pseudo-terminal" "$pty_s"
# With someone watching, the run ends with 12 timer ticks of waits on purpose.
row "  the same less its 12 ticks" "$(echo "$pty_s - 12 * 65536 / 1193182" | bc -l)"
row "codewash ;RBLANK;UPCASE" "$(best_confined "$bin" 'CORPUS.PCB;RBLANK;UPCASE')"
# Short lines that each hold an environment code: every line builds the environment rounds'
# segments, so what a line's set-up costs shows here and not on the display files.
python3 -c "
import sys
lines = (b'@X1Fline %d @ENV=A@ for @USER@ on @SYSDATE@\r\n' % i for i in range(250000))
sys.stdout.buffer.write(b''.join(lines))" >MACROS.PCB
macros_mb=$(echo "$(stat -c %s MACROS.PCB) / 1000000" | bc -l)
for options in "-j1" "-j1 --format=ansi"; do
  # shellcheck disable=SC2086
  macros_s=$(best_confined env -i A=xy "$bin" $options -o - MACROS.PCB)
  printf '%-34s %7.3f s %8.1f MB/s\n' "env-code lines, $options" "$macros_s" \
    "$(echo "$macros_mb / $macros_s" | bc -l)"
done
peak=$(confined /usr/bin/time -f %M "$bin" CORPUS.PCB 2>&1 >/dev/null </dev/null | tail -1)
echo "codewash peak memory: $((peak / 1024)) MB"

corpus=("$root"/../shared/corpus/*.pcb)
if [ -e "${corpus[0]}" ]; then
  mkdir batch && cp "${corpus[@]}" batch/ && cd batch
  loop_codewash() { for f in *.pcb; do "$bin" "$f"; done; }
  loop_sed() { for f in *.pcb; do "$peers/run-sed.sh" "$f"; done; }
  export -f loop_codewash
  codewash_s=$(best_confined loop_codewash)
  loop_sed_s=$(best loop_sed)
  echo "== a loop over ${#corpus[@]} real display files, one run a file"
  printf '%-34s %7.3f s %7.2f ms a file\n' "sed script" "$loop_sed_s" \
    "$(echo "$loop_sed_s * 1000 / ${#corpus[@]}" | bc -l)"
  printf '%-34s %7.3f s %7.2f ms a file %6.2fx sed\n' "codewash" "$codewash_s" \
    "$(echo "$codewash_s * 1000 / ${#corpus[@]}" | bc -l)" "$(echo "$loop_sed_s / $codewash_s" | bc -l)"
  cd ..
fi

# Hostile single lines at two sizes, side by side: doubling the line should about double the
# time. Each is written by a Python expression of n; these variables are set for the run.
hostile_environment=(A=xy C=@CLREOL@ D=@@ G=A@CLREOL@B@C "L=$(printf '%02000d' 0)" "M=$(printf '%024d' 0)" "N=$(printf '%048d' 0)")
hostile() {
  local name=$1 expression=$2 small large
  small=$(hostile_once "$expression" 40000)
  large=$(hostile_once "$expression" 80000)
  printf '%-46s %7.3f s %7.3f s %6.2fx\n' "$name" "$small" "$large" "$(echo "$large / $small" | bc -l)"
}
hostile_options=()
hostile_once() {
  python3 -c "import sys; n=$2; sys.stdout.buffer.write($1 + b'\r\n')" >HOSTILE.PCB
  confined env -i "${hostile_environment[@]}" "$(command -v timeout)" 120 "$bin" "${hostile_options[@]}" HOSTILE.PCB </dev/null >/dev/null 2>&1 || true
  confined_time env -i "${hostile_environment[@]}" "$(command -v timeout)" 120 "$bin" "${hostile_options[@]}" HOSTILE.PCB || true
}
echo "== hostile lines: seconds at n = 40000 and 80000, and their ratio"
hostile '"@EN" n times, "@ENV=Z@", "V=Z@" n times' "b'@EN'*n + b'@ENV=Z@' + b'V=Z@'*n"
hostile 'the same and a copy at the end' "b'@EN'*n + b'@ENV=Z@' + b'V=Z@'*n + b' @ENV=Z@'"
hostile 'n distinct codes whose value is @CLREOL@' "b''.join(b'@ENV=C=%d@ ' % i for i in range(n))"
hostile 'n copies of one set code' "b'@ENV=A@ ' * n"
hostile 'n copies of a code set to "@@"' "b'@ENV=D@ ' * n"
hostile 'n copies of a code set to @CLREOL@' "b'@ENV=C@ ' * n"
hostile 'n copies of a code set to "A@CLREOL@B@C"' "b'@ENV=G@ ' * n"
hostile 'n copies taking a closing @' "b''.join(b'@ENV=A=%d@ @ENV=B@ENV=A=%d@ @ ' % (i, i) for i in range(n))"
hostile '"@ENV=" 4n times, no closing @' "b'@ENV=' * 4 * n"
hostile 'n distinct codes, then one unclosed' "b''.join(b'@ENV=A=%d@ ' % i for i in range(n)) + b'@ENV=A'"
hostile '"@X1F@USER@@CLS@@SYSDATE@@INCONF@@X0@X1F9" n times' "b'@X1F@USER@@CLS@@SYSDATE@@INCONF@@X0@X1F9' * n"
hostile '"@" 8n times' "b'@' * 8 * n"
hostile '"|" 8n times' "b'|' * 8 * n"
echo "== hostile lines with --format=html: the colour reading stays linear in the line"
hostile_options=(--format=html)
hostile '"@X1F@SYSTIME@@X4E x" n times' "b'@X1F@SYSTIME@@X4E x' * n"
hostile '"@X1F@USER@@CLS@@SYSDATE@@INCONF@@X0@X1F9" n times' "b'@X1F@USER@@CLS@@SYSDATE@@INCONF@@X0@X1F9' * n"
hostile '"@X1F|" n times' "b'@X1F|' * n"
hostile '"@X1F<&" n times' "b'@X1F<&' * n"
hostile_options=()

# Peak memory against its goals: an input of NULs of any size and an endless /dev/zero stay
# flat (16 MB at most, as any file of short lines); a single line costs at most 12 times its
# size whatever codes it holds.
memory_row() { # NAME GOAL_MB SIZE_BYTES COMMAND...
  local name=$1 goal=$2 bytes=$3 kb seconds
  shift 3
  confined env -i "${hostile_environment[@]}" /usr/bin/time -o MEMORY.TIME -f '%M %e' "$@" </dev/null >/dev/null 2>&1 || true
  read -r kb seconds < <(tail -1 MEMORY.TIME)  # after a line on the exit status, if any
  printf '%-46s %8.1f MB %8d MB peak %6d MB goal %7.2f s  %s\n' "$name" \
    "$(echo "$bytes / 1048576" | bc -l)" $((kb / 1024)) "$goal" "$seconds" \
    "$([ $((kb / 1024)) -le "$goal" ] && echo ok || echo OVER)"
}
# NAME MEGABYTES PYTHON_EXPRESSION_OF_N [EXTRA_GOAL_MB]: n is chosen for a line of about
# that size; the goal is 12 times the line and EXTRA_GOAL_MB more. line_options go in front,
# line_words after the file name.
line_options=()
line_words=
line_row() {
  python3 -c "
import sys
make = lambda n: $3
n = int($2 * 1048576 * 1000 // len(make(1000)))
sys.stdout.buffer.write(make(n) + b'\r\n')" >LINE.PCB
  local bytes
  bytes=$(stat -c %s LINE.PCB)
  memory_row "$1" $((bytes * 12 / 1048576 + ${4:-0})) "$bytes" "$(command -v timeout)" 300 \
    "$bin" "${line_options[@]}" "LINE.PCB$line_words"
  rm -f LINE.PCB
}
echo "== peak memory against its goals"
head -c $((megabytes * 1048576)) /dev/zero >NULS.PCB
memory_row "$megabytes MB of NULs" 16 "$(stat -c %s NULS.PCB)" "$bin" NULS.PCB
rm -f NULS.PCB
memory_row "/dev/zero for 5 seconds" 16 0 "$(command -v timeout)" 5 "$bin" /dev/zero
memory_row "$megabytes MB of display files" 16 "$size" "$bin" CORPUS.PCB
line_row "a line of \"@ENV=\" codes" 50 "b'@ENV=' * n"
line_row "a line of copies of one set code" 50 "b'@ENV=A@ ' * n"
line_row "a nested line: \"@EN\", \"@ENV=Z@\", \"V=Z@\"" 10 "b'@EN'*n + b'@ENV=Z@' + b'V=Z@'*n"
line_row "a line of distinct codes set to @CLREOL@" 10 "b''.join(b'@ENV=C=%d@ ' % i for i in range(n))"
line_row "a line of copies of a code set to \"@@\"" 50 "b'@ENV=D@ ' * n"
line_row "a line of copies of a code set to @CLREOL@" 50 "b'@ENV=C@ ' * n"
line_row "a line of copies of a code set to \"A@CLREOL@B@C\"" 50 "b'@ENV=G@ ' * n"
line_row "a line of copies of a code set to 24 bytes" 50 "b'@ENV=M@ ' * n"
line_row "the same, an \"@\" between them" 50 "b'@ENV=M@@' * n"
line_row "the same, 48 bytes" 50 "b'@ENV=N@@' * n"
line_row "a line of codes whose joins stay" 50 "b'@ENV=A@x@' * n"
line_row "a line of \"@\" after one code" 50 "b'@ENV=A@' + b'@' * n"
# Four such lines in one file: the workers take only one at a time, so the goal is one line's.
python3 -c "
import sys
sys.stdout.buffer.write((b'@ENV=A@ ' * (25 * 1048576 // 8) + b'\r\n') * 4)" >LINES.PCB
memory_row "four 25 MB lines of copies of one set code" 300 "$(stat -c %s LINES.PCB)" "$bin" LINES.PCB
rm -f LINES.PCB
line_row "a line of colour and other codes" 50 "b'@X1F@USER@@CLS@@SYSDATE@@INCONF@@X0@X1F9' * n"
line_row "a line of \"@\"" 50 "b'@' * n"
line_row "a plain line" 50 "b'x' * n"
# The coloured formats and --all-codes hold no more of a line than the plain text does.
for format in text utf8 ansi html; do
  line_options=("--format=$format")
  line_row "a line of @PRODESC@, --format=$format" 50 "b'@PRODESC@' * n"
  line_row "a line of colour codes, --format=$format" 50 "b'@X1F<&@X4E x' * n"
done
line_options=(--all-codes)
line_row "a line of @USER:20@, --all-codes" 50 "b'@USER:20@' * n"
line_options=(--all-codes --format=html)
line_row "a line of @USER:20@, --all-codes --format=html" 50 "b'@USER:20@' * n"
# A line whose text grows far past its size ends with code 7 instead, before memory runs out:
# the goal is a fixed amount above 12 times the line.
line_options=(--all-codes)
line_row "a line of @USER:255@, --all-codes" 50 "b'@USER:255@' * n" 100
line_options=()
line_row "a line of copies of a 2000-byte value" 1 "b'@ENV=L@ ' * n" 100
line_row "a short line of copies of a 2000-byte value" 0.06 "b'@ENV=L@ ' * n" 100
line_options=(--format=html)
line_row "the same, --format=html" 0.06 "b'@ENV=L@ ' * n" 100
line_options=()
line_words=";RBLANK"
line_row "a line of line feeds, ;RBLANK" 50 "b'x' + b'\\n' * n" 100
line_row "a line of line feeds and CRs, ;RBLANK" 50 "b'x\\n\\r' * n"
line_words=
