// ReplaceAll must cost time in proportion to the text, however many occurrences it holds.
#include <benchmark/benchmark.h>

#include <string>

#include "strings/text.h"

namespace codewash {
namespace {

// Every character an occurrence, each growing: the million-occurrence line.
void ReplaceAllGrowing(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, "a", "aa"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ReplaceAllGrowing)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

// Colour codes deleted from a line that is mostly codes.
void ReplaceAllDeletingCodes(benchmark::State& state) {
  std::string text;
  for (long i = 0; i < state.range(0); ++i) text += "ab@X1F";
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, "@X1F", ""));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ReplaceAllDeletingCodes)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace codewash

BENCHMARK_MAIN();
