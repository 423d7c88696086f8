#!/usr/bin/env bash
# The npm package's WebAssembly strip call against the same line core called natively on one
# thread, on a generated file of display files (the peers' corpus generator), beside the whole
# program with -j 1; then the module's size, plain and gzipped. Machines differ: compare the
# ratios, not the seconds. Both calls write their output into fresh pages of a block of the
# input's size, as the package's strip returns a new one; the native call that reuses its
# warm output from call to call, which the package cannot, is shown beside.
#   bench/wasm.sh [BUILD_DIR] [MEGABYTES]     (after scripts/build-wasm.sh; CODEWASH_SHARED names
#                                             another folder than ../shared)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/best_time.sh
source "$root/bench/best_time.sh"
# shellcheck source=scripts/confined.sh
source "$root/scripts/confined.sh"
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-50}
wasm=$root/js/codewash.wasm
[ -f "$wasm" ] || { echo "no $wasm: run scripts/build-wasm.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program runs with a root of its own (a failure logs there), timed inside it.
mkdir "$work/roots"
confined_roots=$work/roots
confined_binds=(--ro-bind "$build" "$build" --bind "$work" "$work")

python3 "${CODEWASH_SHARED:-$root/../shared}/peers/gen_corpus.py" --mb "$megabytes" "$work/CORPUS.PCB" >/dev/null 2>&1
size=$(stat -c %s "$work/CORPUS.PCB")

read -r native_s native_out < <("$build/bench/line_core_call" "$work/CORPUS.PCB" 7)
read -r reuse_s _ < <("$build/bench/line_core_call" "$work/CORPUS.PCB" 7 --reuse)
read -r wasm_s wasm_out < <(node "$root/js/tools/bench.js" "$work/CORPUS.PCB" 7)
[ "$native_out" = "$wasm_out" ] || { echo "the outputs differ in size" >&2; exit 1; }
cli_s=$(cd "$work" && best_confined "$build/codewash" -j 1 -o - "$work/CORPUS.PCB")

row() {
  printf '%-36s %7.3f s %7.1f MB/s %6.2fx the native call\n' "$1" "$2" \
    "$(echo "$size / 1000000 / $2" | bc -l)" "$(echo "$native_s / $2" | bc -l)"
}
echo "== $((size / 1000000)) MB of generated display files, best of several runs"
row "line core, native call, one thread" "$native_s"
row "the same, output reused (warm pages)" "$reuse_s"
row "line core, wasm call in Node $(node -p 'process.versions.node')" "$wasm_s"
row "program, -j 1 -o -, whole process" "$cli_s"
printf '%-36s %7.2fx\n' "wasm against the reused output" "$(echo "$reuse_s / $wasm_s" | bc -l)"
echo "== the module"
printf '%-36s %7d bytes\n' "codewash.wasm" "$(stat -c %s "$wasm")"
printf '%-36s %7d bytes\n' "codewash.wasm, gzip -9" "$(gzip -9 -c "$wasm" | wc -c)"
