#!/usr/bin/env bash
# The shared library's streaming call (64 KiB pieces in, whole lines to a counting sink)
# against the program with -j 1 writing to standard output, and the line core called
# natively on one thread, on a generated file of display files (the peers' corpus
# generator); then the library's size. Machines differ: compare the ratios, not the seconds.
#   bench/library.sh [BUILD_DIR] [MEGABYTES]   (CODEWASH_SHARED names another folder than
#                                              ../shared)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/best_time.sh
source "$root/bench/best_time.sh"
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "${CODEWASH_SHARED:-$root/../shared}/peers/gen_corpus.py" --mb "$megabytes" "$work/CORPUS.PCB" >/dev/null 2>&1
size=$(stat -c %s "$work/CORPUS.PCB")

read -r native_s native_out < <("$build/bench/line_core_call" "$work/CORPUS.PCB" 7)
read -r stream_s stream_out < <("$build/bench/library_stream" "$work/CORPUS.PCB" 7)
read -r small_s small_out < <("$build/bench/library_stream" "$work/CORPUS.PCB" 3 100)
[ "$native_out" = "$stream_out" ] && [ "$native_out" = "$small_out" ] ||
  { echo "the outputs differ in size" >&2; exit 1; }
cli_s=$(best "$build/codewash" -j 1 -o - "$work/CORPUS.PCB")

row() {
  printf '%-40s %7.3f s %7.1f MB/s %6.2fx the program -j 1\n' "$1" "$2" \
    "$(echo "$size / 1000000 / $2" | bc -l)" "$(echo "$cli_s / $2" | bc -l)"
}
echo "== $((size / 1000000)) MB of generated display files, best of several runs"
row "program, -j 1 -o -, whole process" "$cli_s"
row "C API stream, 64 KiB pieces" "$stream_s"
row "C API stream, 100-byte pieces" "$small_s"
row "line core, native call, one chunk" "$native_s"
echo "== the library"
library=$(readlink -f "$build/libcodewash.so.0")
strip -o "$work/stripped.so" "$library"
printf '%-40s %7d bytes\n' "libcodewash.so.0, stripped" "$(stat -c %s "$work/stripped.so")"
