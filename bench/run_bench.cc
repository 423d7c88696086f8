// Whole strip runs on the simulated machine: the throughput of the program itself, without
// disk or terminal.
#include <benchmark/benchmark.h>

#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// The real display files beside the repository, or the project's own examples without them.
std::string Corpus() {
  std::string all;
  for (const auto& file : CorpusFiles()) all += BeforeEndOfFile(ReadFileBytes(file));
  for (const char* name : {"WELCOME.PCB", "FILES.PCB", "BULLETIN.PCB"}) {
    if (CorpusFiles().empty()) all += BeforeEndOfFile(ExampleText(name));
  }
  return all;
}

std::string Input(std::size_t size) {
  const std::string corpus = Corpus();
  std::string input;
  while (input.size() < size) input += corpus;
  return input;
}

void WholeRun(benchmark::State& state, const char* options) {
  const std::string input = Input(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN.PCB", input);
    const int exit_code = sim.RunArguments({std::string("in.pcb") + options});
    if (exit_code != 0) state.SkipWithError("the run failed");
    benchmark::DoNotOptimize(sim.FileText("Strip.$$$").size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_StripRun(benchmark::State& state) { WholeRun(state, ""); }
void BM_StripRunRblankUpcase(benchmark::State& state) { WholeRun(state, ";RBLANK;UPCASE"); }
void BM_EncodeRun(benchmark::State& state) { WholeRun(state, ";ENCRIPT"); }

BENCHMARK(BM_StripRun)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripRunRblankUpcase)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRun)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace codewash

BENCHMARK_MAIN();
