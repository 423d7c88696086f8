// The C API's streaming call through the shared library, as an embedding program runs it:
// the input fed in pieces, whole lines counted by the sink. The native side of
// bench/library.sh.
//   library_stream FILE [REPEATS] [PIECE]   prints the best processor seconds of REPEATS
//                                           streams (steadier than the wall clock on a busy
//                                           machine) and the bytes out
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "codewash.h"
#include "support/source_files.h"

namespace {

void Count(void* data, const char* bytes, size_t size) {
  benchmark::DoNotOptimize(bytes);
  *static_cast<std::size_t*>(data) += size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: library_stream FILE [REPEATS] [PIECE]\n");
    return 2;
  }
  const std::string input = codewash::ReadFileBytes(argv[1]);
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::size_t piece = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 64 * 1024;
  codewash_options options = CODEWASH_OPTIONS_INIT;
  options.date = "12-21-1994";
  options.time = "13:05:00";
  double best = 1e30;
  std::size_t out = 0;
  codewash_status status = CODEWASH_OK;
  for (int k = 0; k < repeats; ++k) {
    out = 0;
    const std::clock_t start = std::clock();
    codewash_stripper* stripper = nullptr;
    codewash_new(&options, Count, &out, &stripper);
    for (std::size_t at = 0; at < input.size() && status == CODEWASH_OK; at += piece) {
      status = codewash_feed(stripper, input.data() + at, std::min(piece, input.size() - at));
    }
    if (status == CODEWASH_OK) status = codewash_finish(stripper);
    codewash_free(stripper);
    const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (took < best) best = took;
  }
  std::printf("%.4f %zu%s\n", best, out, status != CODEWASH_OK ? " failed" : "");
  return status == CODEWASH_OK ? 0 : 1;
}
