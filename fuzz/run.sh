#!/bin/sh
# Builds the fuzz targets with clang and runs the rewriting one for DURATION seconds (default
# 60), seeded from the display files in ../shared/corpus and a few hand-made lines. With
# FUZZ_TARGET=line_reader it runs the line reader's target instead, and with
# FUZZ_TARGET=whole_run whole runs with injected faults, and with FUZZ_TARGET=chunk a chunk's
# shortcuts against its lines one by one, and with FUZZ_TARGET=format the coloured formats'
# text against the plain text, on the same seeds, and with FUZZ_TARGET=chunker the reader that
# gathers the input into chunks against its cuts found afresh. Whole runs also start from the plans in
# fuzz/whole-run-seeds, each a fault once found there.
#   fuzz/run.sh [DURATION] [extra libFuzzer flags...]
set -eu
duration=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
work=$root/fuzz/corpus-run

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCODEWASH_FUZZ=ON -DCODEWASH_TESTS=OFF -DCODEWASH_BENCH=OFF >/dev/null
cmake --build "$build" --target rewrite_fuzz line_reader_fuzz whole_run_fuzz chunk_fuzz format_fuzz \
  line_chunker_fuzz rewrite_seeds

mkdir -p "$work/corpus" "$work/seeds"
shared=$root/../shared/corpus
[ -d "$shared" ] || shared=
"$build/fuzz/rewrite_seeds" "$work/seeds" "$work/rewrite.dict" $shared

cd "$work"
if [ "${FUZZ_TARGET:-rewrite}" = line_reader ]; then
  mkdir -p "$work/reader-corpus"
  exec "$build/fuzz/line_reader_fuzz" -max_total_time="$duration" -timeout=10 -max_len=4096 \
    -print_final_stats=1 "$@" "$work/reader-corpus" "$work/seeds"
fi
if [ "${FUZZ_TARGET:-rewrite}" = whole_run ]; then
  mkdir -p "$work/run-corpus"
  exec "$build/fuzz/whole_run_fuzz" -max_total_time="$duration" -timeout=10 -max_len=8192 \
    -print_final_stats=1 "$@" "$work/run-corpus" "$work/seeds" "$root/fuzz/whole-run-seeds"
fi
if [ "${FUZZ_TARGET:-rewrite}" = chunk ]; then
  mkdir -p "$work/chunk-corpus"
  exec "$build/fuzz/chunk_fuzz" -max_total_time="$duration" -timeout=10 -max_len=4096 \
    -dict="$work/rewrite.dict" -print_final_stats=1 "$@" "$work/chunk-corpus" "$work/seeds"
fi
if [ "${FUZZ_TARGET:-rewrite}" = format ]; then
  mkdir -p "$work/format-corpus"
  exec "$build/fuzz/format_fuzz" -max_total_time="$duration" -timeout=10 -max_len=4096 \
    -dict="$work/rewrite.dict" -print_final_stats=1 "$@" "$work/format-corpus" "$work/seeds"
fi
if [ "${FUZZ_TARGET:-rewrite}" = chunker ]; then
  mkdir -p "$work/chunker-corpus"
  exec "$build/fuzz/line_chunker_fuzz" -max_total_time="$duration" -timeout=10 -max_len=8192 \
    -print_final_stats=1 "$@" "$work/chunker-corpus" "$work/seeds"
fi
exec "$build/fuzz/rewrite_fuzz" -max_total_time="$duration" -timeout=10 -max_len=700 \
  -dict="$work/rewrite.dict" -print_final_stats=1 "$@" "$work/corpus" "$work/seeds"
