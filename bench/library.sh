#!/usr/bin/env bash
# The shared library's streaming call (64 KiB pieces in, whole lines to a counting sink)
# against the program with -j 1 writing to standard output, the line core called natively on
# one thread, and the Python package's strip(), on a generated file of display files (the
# peers' corpus generator); then the stream over one 100 MB line (plain, and with codes) and
# over 100 MB of NULs, in pieces of each size against one call over the whole; then the
# library's size.
# Machines differ: compare the ratios, not the seconds.
#   bench/library.sh [BUILD_DIR] [MEGABYTES]   (CODEWASH_SHARED names another folder than
#                                              ../shared)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/best_time.sh
source "$root/bench/best_time.sh"
# shellcheck source=scripts/confined.sh
source "$root/scripts/confined.sh"
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program runs with a root of its own (a failure logs there), timed inside it.
mkdir "$work/roots"
confined_roots=$work/roots
confined_binds=(--ro-bind "$build" "$build" --bind "$work" "$work")

python3 "${CODEWASH_SHARED:-$root/../shared}/peers/gen_corpus.py" --mb "$megabytes" "$work/CORPUS.PCB" >/dev/null 2>&1
size=$(stat -c %s "$work/CORPUS.PCB")

read -r native_s native_out < <("$build/bench/line_core_call" "$work/CORPUS.PCB" 7)
read -r stream_s stream_out < <("$build/bench/library_stream" "$work/CORPUS.PCB" 7)
read -r small_s small_out < <("$build/bench/library_stream" "$work/CORPUS.PCB" 3 100)
[ "$native_out" = "$stream_out" ] && [ "$native_out" = "$small_out" ] ||
  { echo "the outputs differ in size" >&2; exit 1; }
cli_s=$(cd "$work" && best_confined "$build/codewash" -j 1 -o - "$work/CORPUS.PCB")
# The Python package over the same library: strip() on the whole file as bytes, one pass
# through the stream into a list of pieces.
read -r python_s python_out < <(CODEWASH_LIBRARY="$build/libcodewash.so.0" \
  PYTHONPATH="$root/python" /usr/bin/python3 -B -c 'import sys, time, codewash
data = open(sys.argv[1], "rb").read()
best = float("inf")
for _ in range(7):
    start = time.process_time()
    out = codewash.strip(data)
    best = min(best, time.process_time() - start)
print(best, len(out))' "$work/CORPUS.PCB")
[ "$python_out" = "$native_out" ] || { echo "the outputs differ in size" >&2; exit 1; }

row() {
  printf '%-40s %7.3f s %7.1f MB/s %6.2fx the program -j 1\n' "$1" "$2" \
    "$(echo "$size / 1000000 / $2" | bc -l)" "$(echo "$cli_s / $2" | bc -l)"
}
echo "== $((size / 1000000)) MB of generated display files, best of several runs"
row "program, -j 1 -o -, whole process" "$cli_s"
row "C API stream, 64 KiB pieces" "$stream_s"
row "C API stream, 100-byte pieces" "$small_s"
row "line core, native call, one chunk" "$native_s"
row "Python codewash.strip(), whole file" "$python_s"
# 100 MB of `unit` repeated, one line ended by CR LF; "NUL" gives NULs and no line end.
long_line() {
  python3 -c 'import sys
u, end = (b"\0", b"") if sys.argv[1] == "NUL" else (sys.argv[1].encode(), b"\r\n")
sys.stdout.buffer.write((u * (100_000_000 // len(u) + 1))[:100_000_000] + end)' "$1"
}
# The stream in pieces of each size against one feed of the whole line; the goal is 2x.
piece_rows() {
  local file=$1 what=$2 out piece s piece_out
  read -r whole_s out < <("$build/bench/library_stream" "$file" 3 "$(stat -c %s "$file")")
  printf '%-40s %7.3f s\n' "$what, one feed" "$whole_s"
  for piece in 1048576 4096 64; do
    read -r s piece_out < <("$build/bench/library_stream" "$file" 3 "$piece")
    [ "$piece_out" = "$out" ] || { echo "the outputs differ in size" >&2; exit 1; }
    printf '%-40s %7.3f s %6.2fx one feed (goal 2x)\n' "$what, $piece-byte pieces" "$s" \
      "$(echo "$s / $whole_s" | bc -l)"
  done
}
echo "== one 100 MB line through the C API stream, best processor seconds"
long_line x >"$work/LINE.PCB"
piece_rows "$work/LINE.PCB" "plain line"
plain_s=$whole_s
long_line 'Welcome to the board, @USER@! Files @X1Fnew@X07 today. ' >"$work/LINE.PCB"
piece_rows "$work/LINE.PCB" "line with codes"
long_line NUL >"$work/LINE.PCB"
read -r nul_s _ < <("$build/bench/library_stream" "$work/LINE.PCB" 3 65536)
printf '%-40s %7.3f s %6.2fx the plain line in one feed\n' "100 MB of NULs, 64 KiB pieces" \
  "$nul_s" "$(echo "$nul_s / $plain_s" | bc -l)"
rm "$work/LINE.PCB"
echo "== the library"
library=$(readlink -f "$build/libcodewash.so.0")
strip -o "$work/stripped.so" "$library"
printf '%-40s %7d bytes\n' "libcodewash.so.0, stripped" "$(stat -c %s "$work/stripped.so")"
