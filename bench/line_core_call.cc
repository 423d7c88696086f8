// The line core called in-process on one thread, as the WebAssembly build's strip call runs it:
// the native side of bench/wasm.sh.
//   line_core_call FILE [REPEATS] [--reuse]
//     prints the best processor seconds of REPEATS calls (steadier than the wall clock on a busy
//     machine) and the bytes out. Each call fills an output of the input's size in fresh pages,
//     as the package's strip call gathers its output in a fresh block of that size: both pay
//     for the first touch of its pages, and neither for growing it. With --reuse, every call
//     after the first writes into the output of the call before, as it grew.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "codes/line_context.h"
#include "strip/chunk_strip.h"
#include "support/source_files.h"

int main(int argc, char** argv) {
  using namespace codewash;
  if (argc < 2) {
    std::fprintf(stderr, "usage: line_core_call FILE [REPEATS] [--reuse]\n");
    return 2;
  }
  const std::string input = BeforeEndOfFile(ReadFileBytes(argv[1]));
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const bool reuse = argc > 3 && std::string_view(argv[3]) == "--reuse";
  const LineReadings readings{"12-21-1994", "13:05:00", {}};
  LineContext context;
  context.readings = &readings;
  ChunkResult reused;
  std::size_t size = 0;
  bool failed = false;
  double best = 1e30;
  for (int k = 0; k < repeats; ++k) {
    ChunkResult fresh;
    ChunkResult& result = reuse ? reused : fresh;
    const std::clock_t start = std::clock();
    // As the package's strip call, which gathers the output in one block of the input's size.
    if (!reuse) result.out.reserve(input.size());
    StripChunk(context, StripOptions{}, input, result);
    benchmark::DoNotOptimize(result.out.data());
    const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (took < best) best = took;
    size = result.out.size(), failed = result.failed;
    // A fresh output's pages go back to the system before the next call: the allocator would
    // otherwise hand the same pages out again, already touched.
    if (!reuse) {
      std::string().swap(fresh.out);
      malloc_trim(0);
    }
  }
  std::printf("%.4f %zu%s\n", best, size, failed ? " failed" : "");
  return failed ? 1 : 0;
}
