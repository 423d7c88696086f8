#!/bin/sh
# Builds the rewriting fuzz target with clang and runs it for DURATION seconds (default 60),
# seeded from the display files in ../shared/corpus and a few hand-made lines.
#   fuzz/run.sh [DURATION] [extra libFuzzer flags...]
set -eu
duration=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
work=$root/fuzz/corpus-run

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCODEWASH_FUZZ=ON -DCODEWASH_TESTS=OFF -DCODEWASH_BENCH=OFF >/dev/null
cmake --build "$build" --target rewrite_fuzz rewrite_seeds

mkdir -p "$work/corpus" "$work/seeds"
shared=$root/../shared/corpus
[ -d "$shared" ] || shared=
"$build/fuzz/rewrite_seeds" "$work/seeds" "$work/rewrite.dict" $shared

cd "$work"
exec "$build/fuzz/rewrite_fuzz" -max_total_time="$duration" -timeout=10 -max_len=700 \
  -dict="$work/rewrite.dict" -print_final_stats=1 "$@" "$work/corpus" "$work/seeds"
