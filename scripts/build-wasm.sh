#!/usr/bin/env bash
# Builds the WebAssembly module of the line core for the npm package (js/codewash.wasm) with
# Debian's emscripten, installing it and Node.js first when they are missing, then packs the
# package into dist/codewash-<version>.tgz.
#   scripts/build-wasm.sh            build and pack
#   scripts/build-wasm.sh --no-pack  build only
# A standalone module without emscripten's generated JavaScript: the package loads it with
# its own loader, which runs in Node and in browsers alike.
set -euo pipefail
cd "$(dirname "$0")/.."
pack=true
[ "${1:-}" = --no-pack ] && pack=false

command -v emcc >/dev/null && command -v wasm-opt >/dev/null && command -v node >/dev/null &&
  command -v npm >/dev/null ||
  scripts/install-deps.sh wasm

# emcc's own JavaScript tools need Debian's node modules (acorn). Its library cache is a tree
# of links to the package's prebuilt one in the build folder, so that a user other than root
# can build too: emcc takes its lock there and puts there anything it builds.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
out=build-wasm
mkdir -p "$out/obj"
export EM_CACHE=$PWD/$out/cache
if [ ! -d "$EM_CACHE" ]; then
  rm -rf "$EM_CACHE.new"
  cp -rs /usr/share/emscripten/cache "$EM_CACHE.new"
  rm -f "$EM_CACHE.new/cache.lock"
  mv "$EM_CACHE.new" "$EM_CACHE"
fi

# The line core and the C API over it (src/api/), with every other source the program shares
# between its hosts, the linker keeping what the API reaches: no host, no program main, no
# file reader with its worker threads, no font reader or picture drawing (the module writes
# no PNG, so its C API refuses the format). js/wasm/ adds what the module's loader needs, the
# local clock, which is the loader's, and a picture that is never drawn. Warnings are errors:
# size_t is 32 bits here, and the other builds do not show what that breaks.
mapfile -t sources < <(find src js/wasm -name '*.cc' ! -path src/main.cc \
  ! -path 'src/platform/posix/*' ! -path 'src/platform/windows/*' ! -path src/strip/strip_lines.cc \
  ! -path src/codes/cell_picture.cc ! -path src/codes/screen_font.cc ! -path src/strings/psf_font.cc |
  sort)
# What every line of a plain strip goes through most is built for speed: the line loop, the
# pipeline's steps, the walk over a line's codes and the code lookup. The rest is built for
# size: the environment codes, the formats, the report, the C API and its set-up, and also the
# colour sweep and the rewriting of a line with codes, which at -O3 took 2.4 KB of the gzipped
# module for a sixth of the strip call's speed. The fast objects come first to the linker, so
# that their copies of the inline functions they share with the others are the ones kept. The
# objects are LLVM's, optimised again as one at the link, each function at its own file's
# level: the link drops what no export reaches through any file, and inlines across them. The
# hot files' loops are neither unrolled nor vectorised: that took bytes and gave no time. No
# file asks a type its name at run time, so none carries one (-fno-rtti); the exceptions the
# core throws keep theirs.
hot='^(js/wasm/mem|src/strip/(chunk_strip|line_pipeline)|src/codes/(walk_state|code_table\.))'
flags=(-flto -fno-rtti -include js/wasm/compat.h -std=c++20 -msimd128 -mbulk-memory -fwasm-exceptions -Isrc -Iinclude -Wall -Wextra -Werror)
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c '
  out=$1 source=$2 hot=$3
  shift 3
  level=-Oz
  if echo "$source" | grep -qE "$hot"; then level="-O3 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize"; fi
  em++ $level "$@" -c "$source" -o "$out/obj/$(echo "$source" | tr / _).o"' sh "$out" {} "$hot" "${flags[@]}"
objects=()
for source in "${sources[@]}"; do
  if echo "$source" | grep -qE "$hot"; then objects+=("$out/obj/$(echo "$source" | tr / _).o"); fi
done
for source in "${sources[@]}"; do
  if ! echo "$source" | grep -qE "$hot"; then objects+=("$out/obj/$(echo "$source" | tr / _).o"); fi
done

exports=_malloc,_free,_codewash_new,_codewash_feed,_codewash_finish,_codewash_free,_codewash_strip
exports+=,_codewash_status_text,_codewash_error_text,_codewash_version,_codewash_wasm_sink,_codewash_wasm_options
exports+=,_codewash_wasm_glyph,_codewash_wasm_report,_codewash_wasm_input_end
# emmalloc is a third of dlmalloc's size, and as fast for the core's few, reused blocks.
em++ -O3 -flto -msimd128 -mbulk-memory -fwasm-exceptions -sSTANDALONE_WASM=1 -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 \
  -sMALLOC=emmalloc \
  --no-entry --js-library js/wasm/imports.js -sEXPORTED_FUNCTIONS="$exports" "${objects[@]}" \
  -o "$out/linked.wasm"
# emcc's last pass optimised the module for speed; one for size after it takes off what that
# left of no use to speed, run until it takes nothing more. Only the features the module was
# built with. The module's data starts at 1 KB, as emcc's own passes assume.
wasm-opt --mvp-features --enable-simd --enable-bulk-memory --enable-exception-handling -Oz \
  --converge --low-memory-unused \
  "$out/linked.wasm" -o "$out/codewash.wasm"
cp "$out/codewash.wasm" js/codewash.wasm
# The package's CommonJS entry is made from its ES module.
node js/tools/build-cjs.js >/dev/null
echo "js/codewash.wasm: $(stat -c %s js/codewash.wasm) bytes, $(gzip -9 -c js/codewash.wasm | wc -c) gzipped"

if [ "$pack" = true ]; then
  mkdir -p dist
  cp LICENSE js/LICENSE
  (cd js && npm pack --silent --pack-destination ../dist >/dev/null)
  ls dist/codewash-*.tgz
fi
