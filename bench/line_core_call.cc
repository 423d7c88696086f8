// The line core called in-process on one thread, as the WebAssembly build's strip call runs it:
// the native side of bench/wasm.sh.
//   line_core_call FILE [REPEATS]   prints the best processor seconds of REPEATS calls (steadier
//                                   than the wall clock on a busy machine) and the bytes out
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "codes/line_context.h"
#include "strip/chunk_strip.h"
#include "support/source_files.h"

int main(int argc, char** argv) {
  using namespace codewash;
  if (argc < 2) {
    std::fprintf(stderr, "usage: line_core_call FILE [REPEATS]\n");
    return 2;
  }
  const std::string input = BeforeEndOfFile(ReadFileBytes(argv[1]));
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const LineReadings readings{"12-21-1994", "13:05:00", {}};
  LineContext context;
  context.readings = &readings;
  ChunkResult result;
  double best = 1e30;
  for (int k = 0; k < repeats; ++k) {
    const std::clock_t start = std::clock();
    StripChunk(context, StripOptions{}, input, result);
    benchmark::DoNotOptimize(result.out.data());
    const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (took < best) best = took;
  }
  std::printf("%.4f %zu%s\n", best, result.out.size(), result.failed ? " failed" : "");
  return result.failed ? 1 : 0;
}
