// RewriteLine against the literal walk, on the display files in ../shared/corpus and on a
// generated mix of the lines display files are made of; plus two very long lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "codes/rewrite_line.h"
#include "strings/text.h"
#include "strip/host_line_context.h"
#include "strip/line_pipeline.h"
#include "support/literal_rewrite.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Builds each set of lines outside the timed loop and then times one in-place rewriter over it.
// The corpus and mix sets hold lines that NeedsRewrite accepts, while the plain lines bypass that
// filter. RewriteAll is the shared loop: its template argument picks the rewriter, so benchmarks
// over the same set differ in that call alone. The environment benchmark runs its own loop,
// because it must fill in the simulated host's variables first. If CorpusFiles yields nothing, the
// corpus pair times an empty loop.
std::vector<std::string> CorpusLines() {
  std::vector<std::string> lines;
  for (const auto& file : CorpusFiles()) {
    std::string line;
    for (std::istringstream split(ReadFileBytes(file)); std::getline(split, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (NeedsRewrite(line)) lines.push_back(line);
    }
  }
  return lines;
}

// A fixed-seed generator of the line kinds display files hold: colour-heavy art, macro text,
// file listings (some without description, some upload lines), menus with bars, plain text.
class MixGenerator {
 public:
  // Counts the kept lines, not the generated ones: a rejected line still advances the generator,
  // and the loop goes on until exactly count lines have passed NeedsRewrite.
  std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    while (static_cast<int>(lines.size()) < count) {
      std::string line = Line();
      if (NeedsRewrite(line)) lines.push_back(line);
    }
    return lines;
  }

 private:
  // A linear congruential step modulo 2^32, relying on unsigned wraparound. The low bits of such a
  // generator repeat after very few steps, so the lowest eight are dropped before callers take a
  // small remainder; 24 bits are left.
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Next() % N];
  }
  std::string Colour() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("@X") + kHex[Next() % 16] + kHex[Next() % 16];
  }

  // The case labels set the mix: of ten equal draws, three give art, two macro text, two file
  // listings, one a menu line, and 8 and 9 fall to plain text.
  std::string Line() {
    static const char* const kMacros[] = {"@USER@",      "@FIRST@",   "@CITY@",     "@TIMELEFT@",
                                          "@BOARDNAME@", "@NODE@",    "@BPS@",      "@SYSDATE@",
                                          "@SYSTIME@",   "@MINLEFT@", "@SECURITY@", "@NUMTIMESON@",
                                          "@DLBYTES@",   "@UPFILES@", "@MORE@",     "@CLS@",
                                          "@PAUSE@",     "@INCONF@",  "@ENV=PATH@"};
    static const char* const kWords[] = {"Welcome", "to",   "the",   "board",   "files",  "new",
                                         "message", "base", "today", "callers", "online", "and"};
    static const char* const kArt[] = {"\xDB\xDB\xB2\xB1\xB0", "\xDC\xDC\xDF", " __ /  \\ ",
                                       "\xC4\xC4\xC4\xC4",     "   ",          "\xB3 \xB3"};
    std::string line;
    switch (Next() % 10) {
      case 0:
      case 1:
      case 2:  // art: a colour code every few characters
        for (int i = 0, n = 6 + Next() % 14; i < n; ++i) line += Colour() + Pick(kArt);
        break;
      case 3:
      case 4:  // macro text
        line = Colour();
        for (int i = 0, n = 5 + Next() % 8; i < n; ++i) {
          line += Next() % 3 == 0 ? std::string(Pick(kMacros)) : std::string(Pick(kWords));
          line += ' ';
        }
        break;
      case 5:
      case 6: {  // a file listing line
        static const char* const kNames[] = {"PKZ204G.EXE ", "DOOM19S.ZIP ", "TELIX322.ZIP",
                                             "QMODEM.ZIP  "};
        // The columns stay fixed whatever is drawn: names are padded to 12 characters, the size
        // runs from 10000 to 99998 and the day from 10 to 27. With the gaps that makes 12 + 3 + 5
        // + 2 + 8 = 30 characters.
        line = std::string(Pick(kNames)) + "   " + std::to_string(10000 + Next() % 89999) +
               "  12-" + std::to_string(10 + Next() % 18) + "-94";
        // Each tail has a quarter of the draws. Tail 0 leaves the line without a description, 1
        // appends one, and 2 and 3 throw the listing away and put another line in its place.
        const int tail = Next() % 4;
        if (tail == 1) line += "  A fine utility for the modem user / v2.1";
        if (tail == 2) line = "| Uploaded by: Sysop";
        if (tail == 3) line = std::string(31, ' ') + "| continued description text";
        break;
      }
      case 7:  // a menu line with bars and colour codes
        line = "|" + Colour() + " [F] Files  " + Colour() + "| [M] Messages | [G] Goodbye";
        break;
      default:  // plain text
        for (int i = 0, n = 8 + Next() % 6; i < n; ++i) line += std::string(Pick(kWords)) + ' ';
    }
    return line;
  }

  // The fixed start makes every new generator yield the same lines. Adding or removing a draw
  // anywhere changes all the lines after it, so timings from before and after are no longer over
  // the same text.
  std::uint32_t state_ = 12345;
};

// Built once, on the first call, and then shared, so the fast and literal runs get the same
// strings and repeated benchmark calls don't generate them again.
const std::vector<std::string>& MixLines() {
  static const std::vector<std::string> lines = MixGenerator().Lines(2000);
  return lines;
}

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> lines = CorpusLines();
  return lines;
}

// Plain text lines of 40 to 79 characters, as in a bulletin's body.
const std::vector<std::string>& PlainLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> made;
    std::uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
      std::string line;
      for (int n = 40 + i % 40; static_cast<int>(line.size()) < n;) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte decides on a space, about one character in five, and higher bits are used
        // throughout because the low ones are the least random.
        line += static_cast<char>((seed >> 24) % 5 == 0 ? ' ' : 'a' + (seed >> 16) % 26);
      }
      made.push_back(line);
    }
    return made;
  }();
  return lines;
}

// The baseline: with this as the rewriter, RewriteAll times just its own copying and looping.
void CopyOnly(LineContext&, std::string&) {}

// The rewriter is a template argument rather than a runtime pointer, so the compiler can call it
// directly or inline it. One context serves all lines and iterations.
template <void (*Rewrite)(LineContext&, std::string&)>
void RewriteAll(benchmark::State& state, const std::vector<std::string>& lines) {
  SimHost sim;
  HostLineContext context(sim);
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  std::string work;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      // The rewriter edits in place, so the line must be restored each time. This copy is part of
      // the measured time.
      work = line;
      Rewrite(context, work);
      benchmark::DoNotOptimize(work.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_CorpusFast(benchmark::State& state) { RewriteAll<RewriteLine>(state, Corpus()); }
void BM_CorpusLiteral(benchmark::State& state) { RewriteAll<LiteralRewriteLine>(state, Corpus()); }
void BM_MixFast(benchmark::State& state) { RewriteAll<RewriteLine>(state, MixLines()); }
void BM_MixLiteral(benchmark::State& state) { RewriteAll<LiteralRewriteLine>(state, MixLines()); }
// Lines without "@" and "|": RewriteLine against copying the line only.
void BM_PlainFast(benchmark::State& state) { RewriteAll<RewriteLine>(state, PlainLines()); }
void BM_PlainCopyOnly(benchmark::State& state) { RewriteAll<CopyOnly>(state, PlainLines()); }

// A million colour codes of every kind, with a letter after each.
void BM_MillionColourCodesFast(benchmark::State& state) {
  std::string line;
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The first digit changes fastest: i = 18 gives "@X21x". All 256 digit pairs appear within 256
  // steps, and the finished line is 5,000,000 bytes long.
  for (int i = 0; i < 1000000; ++i)
    line += std::string("@X") + kHex[i % 16] + kHex[i / 16 % 16] + 'x';
  RewriteAll<RewriteLine>(state, {line});
}

// A million environment codes, each naming another variable, half of them set.
void BM_MillionEnvironmentCodesFast(benchmark::State& state) {
  std::string line;
  for (int i = 0; i < 1000000; ++i) line += "@ENV=V" + std::to_string(i % 500000) + "@ ";
  SimHost sim;
  // Adds V0 to V7 only. The names repeat after 500000 codes, so each occurs twice and 16 of the
  // million codes name one of these eight.
  for (int i = 0; i < 8; ++i)
    sim.environment.push_back("V" + std::to_string(i) + "=value" + std::to_string(i));
  HostLineContext context(sim);
  std::string work;
  for (auto _ : state) {
    work = line;
    RewriteLine(context, work);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

}  // namespace
}  // namespace codewash

BENCHMARK(codewash::BM_CorpusFast);
BENCHMARK(codewash::BM_CorpusLiteral);
BENCHMARK(codewash::BM_MixFast);
BENCHMARK(codewash::BM_MixLiteral);
BENCHMARK(codewash::BM_PlainFast);
BENCHMARK(codewash::BM_PlainCopyOnly);
BENCHMARK(codewash::BM_MillionColourCodesFast)->Unit(benchmark::kMillisecond);
BENCHMARK(codewash::BM_MillionEnvironmentCodesFast)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
