// What the --all-codes pass costs: the walk alone against the walk and the pass, on the lines
// of the display files in ../shared/corpus (or the examples) that the strip run rewrites; the
// pass alone on those lines as the walk left them; and the pass on a line dense with its codes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "codes/all_codes.h"
#include "codes/line_clock.h"
#include "codes/rewrite_line.h"
#include "strip/host_line_context.h"
#include "strip/line_pipeline.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::istringstream split(BeforeEndOfFile(text)); std::getline(split, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (NeedsRewrite(line)) lines.push_back(line);
  }
  return lines;
}

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> all;
    for (const auto& file : CorpusFiles()) {
      for (std::string& line : LinesOf(ReadFileBytes(file))) all.push_back(std::move(line));
    }
    if (all.empty()) {
      for (const char* name : {"WELCOME.PCB", "FILES.PCB"}) {
        for (std::string& line : LinesOf(ExampleText(name))) all.push_back(std::move(line));
      }
    }
    return all;
  }();
  return lines;
}

// The corpus lines as the walk leaves them.
const std::vector<std::string>& Walked() {
  static const std::vector<std::string> lines = [] {
    SimHost sim;
    HostLineContext context(sim);
    std::vector<std::string> walked = Corpus();
    for (std::string& line : walked) RewriteLine(context, line);
    return walked;
  }();
  return lines;
}

std::int64_t Bytes(const std::vector<std::string>& lines) {
  std::int64_t bytes = 0;
  for (const std::string& line : lines) bytes += static_cast<std::int64_t>(line.size());
  return bytes;
}

template <bool kWithPass>
void RewriteCorpus(benchmark::State& state) {
  SimHost sim;
  HostLineContext context(sim);
  std::string work;
  for (auto _ : state) {
    for (const std::string& line : Corpus()) {
      work = line;
      LineClock clock(context);
      RewriteLineWithClock(context, work, clock);
      if (kWithPass) ApplyAllCodes(context, work, clock);
      benchmark::DoNotOptimize(work.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes(Corpus()));
  state.counters["lines"] = static_cast<double>(Corpus().size());
}

void BM_CorpusWalk(benchmark::State& state) { RewriteCorpus<false>(state); }
void BM_CorpusWalkAndPass(benchmark::State& state) { RewriteCorpus<true>(state); }

void PassOver(benchmark::State& state, const std::vector<std::string>& lines) {
  SimHost sim;
  HostLineContext context(sim);
  std::string work;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      work = line;
      LineClock clock(context);
      ApplyAllCodes(context, work, clock);
      benchmark::DoNotOptimize(work.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes(lines));
}

void BM_CorpusPassAlone(benchmark::State& state) { PassOver(state, Walked()); }

// A megabyte-scale line of the pass's own codes and near misses.
void BM_DenseLinePassAlone(benchmark::State& state) {
  std::string line;
  for (int i = 0; i < 20000; ++i) {
    line += "@X19ab@NUMCALLS@ @USER:20R@|@CITY:5T@ @FOO:5@ @SYSDATE:10@ @X1F@USER:256@ ";
  }
  PassOver(state, {line});
}

}  // namespace
}  // namespace codewash

BENCHMARK(codewash::BM_CorpusWalk);
BENCHMARK(codewash::BM_CorpusWalkAndPass);
BENCHMARK(codewash::BM_CorpusPassAlone);
BENCHMARK(codewash::BM_DenseLinePassAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
