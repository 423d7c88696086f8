// The chunked line loop against the line-by-line reading and the single-thread run: cuts at
// awkward places, failures in any chunk, and the worker threads on the display files.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/forwarding_host.h"
#include "startup/run_codewash.h"
#include "strings/png_image.h"
#include "strip/line_split.h"
#include "support/literal_line_reader.h"
#include "support/screen_text.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Lines of `bytes` read piece by piece, cut wherever FindLineCut allows from `from` on.
std::vector<std::string> LinesCutFrom(const std::string& bytes, std::size_t step) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = FindLineCut(bytes, std::min(bytes.size(), start + step), false);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view piece = std::string_view(bytes).substr(start, end - start);
    std::string line;
    for (std::size_t pos = 0; SplitNextLine(piece, &pos, false, line);) lines.push_back(line);
    start = end;
  }
  return lines;
}

TEST(LineCut, PiecesCutAtAnyAllowedPlaceReadAsTheWholeInput) {
  const std::vector<std::string> inputs = {
      "a\r\nb\r\n",
      "\r\n\r\n\r\n",
      "a\nb\r\nc\r\n",          // a kept LF: the CR after "b" ends the line
      "a\n\r\nb\r\n",           // the CR after a kept LF stays; its LF is kept too
      "a\n\0\r\nb\r\n",         // a NUL between them: the CR still follows the LF
      "x\0\r\ny\r\n",           // a NUL before the CR: no cut there, same lines anyway
      "a\r\r\nb\n\n\r\r\nend",  // runs of line ends, the last line without one
      "only one line without an end",
      "a\r",             // a last CR
      "\n\r\n\r\n\r\n",  // every CR right after an LF
      "lf\nonly\nlines\n",
  };
  for (const std::string& base : inputs) {
    // The same bytes several times over, so cuts fall in every position of the pattern.
    std::string bytes;
    for (int k = 0; k < 7; ++k) bytes += base;
    const std::vector<std::string> whole = LiteralReadLines(bytes);
    for (std::size_t step = 1; step <= bytes.size(); ++step) {
      SCOPED_TRACE(testing::PrintToString(base) + " step " + std::to_string(step));
      ASSERT_EQ(LinesCutFrom(bytes, step), whole);
    }
  }
}

TEST(LineCut, TheLastCutIsTheLastOfTheCutsOneAfterAnother) {
  const std::vector<std::string> inputs = {
      "a\r\nb\r\n",  "a\nb\r\nc",    "a\n\r\nb\r\n\n\r\n", std::string("x\0\r\ny\r\n\0", 9),
      "no line end", "\r\n\r\n\r\n", "\n\n\r\r\n",         "lf\nonly\n",
  };
  for (const std::string& bytes : inputs) {
    for (bool lf_ends_line : {false, true}) {
      for (std::size_t from = 0; from <= bytes.size(); ++from) {
        SCOPED_TRACE(testing::PrintToString(bytes) + " from " + std::to_string(from) +
                     (lf_ends_line ? " --lf" : ""));
        std::size_t last = std::string::npos;
        for (std::size_t at = from, cut;
             (cut = FindLineCut(bytes, at, lf_ends_line)) != std::string::npos; at = cut) {
          last = cut;
        }
        EXPECT_EQ(FindLastLineCut(bytes, from, lf_ends_line), last);
      }
    }
  }
}

TEST(LineCut, WithLfEveryLineFeedEndsALine) {
  const std::string bytes = std::string("a\nb\r\nc\n\nd\r\n\re\0f\n", 16) + "g";
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t pos = 0; SplitNextLine(bytes, &pos, true, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d", "", "ef", "g"}));
  // A cut may follow any LF, and reading the pieces gives the same lines.
  for (std::size_t from = 0; from < bytes.size(); ++from) {
    const std::size_t cut = FindLineCut(bytes, from, true);
    if (cut == std::string::npos) continue;
    std::vector<std::string> pieces;
    for (std::string_view piece :
         {std::string_view(bytes).substr(0, cut), std::string_view(bytes).substr(cut)}) {
      for (std::size_t pos = 0; SplitNextLine(piece, &pos, true, line);) pieces.push_back(line);
    }
    EXPECT_EQ(pieces, lines) << "cut at " << cut;
  }
}

struct RunResult {
  int exit_code;
  std::string work, log;
  std::vector<Cell> screen;
};

RunResult RunOn(const std::string& input, const std::string& options, int jobs, bool lf = false) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  sim.CaptureScreenWhen([](const Screen& screen) {
    return TextAt(screen, 12, 12, 5) == "Misc " || TextAt(screen, 13, 38, 5) == "Done!";
  });
  std::vector<std::string> arguments = {"--jobs=" + std::to_string(jobs), "in.pcb" + options};
  if (lf) arguments.insert(arguments.begin(), "--lf");
  const int code = sim.RunArguments(arguments);
  RunResult result{code, sim.FileText("Strip.$$$"), sim.FileText("\\BRAMBLE.ERR"), {}};
  if (sim.captured()) result.screen = Snapshot(*sim.captured());
  return result;
}

// Several megabytes of the project's display files, so the input takes many chunks.
std::string BigInput() {
  std::string one;
  for (const char* name : {"WELCOME.PCB", "FILES.PCB", "BULLETIN.PCB"}) {
    one += BeforeEndOfFile(ExampleText(name));
  }
  std::string input;
  while (input.size() < 3 * 1024 * 1024) input += one;
  return input;
}

TEST(StripLines, WorkersGiveTheSingleThreadResult) {
  const std::string input = BigInput();
  for (const char* options : {"", ";RBLANK", ";UPCASE;RBLANK", ";LOCASE;UPCASE"}) {
    SCOPED_TRACE(options);
    const RunResult single = RunOn(input, options, 1);
    ASSERT_EQ(single.exit_code, 0);
    ASSERT_GT(single.work.size(), 1000000u);
    for (int jobs : {2, 5}) {
      SCOPED_TRACE(jobs);
      const RunResult threaded = RunOn(input, options, jobs);
      EXPECT_EQ(threaded.exit_code, 0);
      EXPECT_TRUE(threaded.work == single.work);
      EXPECT_EQ(threaded.screen, single.screen);
    }
  }
}

// A run in a format with a report of the codes: the formatted output and the report.
std::pair<std::string, std::string> RunFormatted(const std::string& input,
                                                 const std::string& format, int jobs,
                                                 const std::string& words = "") {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  EXPECT_EQ(sim.RunArguments({"--jobs=" + std::to_string(jobs), "--format=" + format,
                              "--report=codes.json", "-o", "out", "in.pcb" + words}),
            0);
  return {sim.FileText("OUT"), sim.FileText("CODES.JSON")};
}

TEST(StripLines, WorkersGiveTheSingleThreadFormatsAndReport) {
  // Long lines go to this thread alone, between chunks read apart from the colour before them.
  const std::string long_line = "@X4E" + std::string(9 << 19, 'y') + "@X1F @USER@\r\n";
  const std::string big = BigInput();
  const std::string input = big + long_line + "after it\r\n" + big.substr(0, big.size() / 4);
  for (const char* format :
       {"text", "utf8", "ansi", "html", "html-fragment", "pipe", "ctrl-a", "pcboard"}) {
    SCOPED_TRACE(format);
    const auto single = RunFormatted(input, format, 1);
    ASSERT_GT(single.first.size(), 1000000u);
    ASSERT_FALSE(single.second.empty());
    for (int jobs : {2, 5}) {
      SCOPED_TRACE(jobs);
      const auto threaded = RunFormatted(input, format, jobs);
      EXPECT_TRUE(threaded.first == single.first);
      EXPECT_EQ(threaded.second, single.second);
    }
  }
  EXPECT_TRUE(RunFormatted(input, "ansi", 4, ";LOCASE;RBLANK") ==
              RunFormatted(input, "ansi", 1, ";LOCASE;RBLANK"));
}

// A picture of a big input, in a font one pixel high: its rows read on the workers and its
// bands drawn and compressed on them.
std::string PictureOn(const std::string& input, int jobs) {
  std::string font("\x36\x04\x00\x01", 4);
  for (int k = 0; k < 256; ++k) font.push_back(static_cast<char>(k));
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  sim.AddFile("ONE.PSF", font);
  EXPECT_EQ(sim.RunArguments({"--jobs=" + std::to_string(jobs), "--format=png", "--font=one.psf",
                              "-o", "out.png", "in.pcb"}),
            0);
  return sim.FileText("OUT.PNG");
}

TEST(StripLines, WorkersGiveTheSingleThreadPicture) {
  if (!CanWritePng()) GTEST_SKIP() << "this build writes no PNG";
  // A line longer than a chunk starts the workers.
  const std::string input = "@X1F" + std::string(300 << 10, 'x') + "\r\n" + BigInput();
  const std::string single = PictureOn(input, 1);
  ASSERT_GT(single.size(), 10000u);
  for (int jobs : {2, 5}) {
    SCOPED_TRACE(jobs);
    EXPECT_TRUE(PictureOn(input, jobs) == single);
  }
}

TEST(StripLines, LongLinesBetweenTheWorkersChunksGiveTheSingleThreadResult) {
  // Lines longer than the chunk that goes to this thread alone, at the start, between the
  // workers' chunks, side by side and at the end.
  const std::string big = BigInput();
  const std::string long_line = "@X1F" + std::string(5 << 20, 'x') + " @USER@ @ENV=PATH@\r\n";
  const std::string input = long_line + big + long_line + long_line + big + long_line;
  const RunResult single = RunOn(input, "", 1);
  ASSERT_EQ(single.exit_code, 0);
  const RunResult threaded = RunOn(input, "", 4);
  EXPECT_EQ(threaded.exit_code, 0);
  EXPECT_TRUE(threaded.work == single.work);
  EXPECT_EQ(threaded.screen, single.screen);
}

TEST(StripLines, LfOnlyLinesWithLfGiveTheSingleThreadResult) {
  std::string input;
  for (char c : BigInput()) {
    if (c == '\n' && !input.empty() && input.back() == '\r') input.pop_back();
    input.push_back(c);
  }
  const RunResult single = RunOn(input, ";RBLANK", 1, true);
  ASSERT_EQ(single.exit_code, 0);
  const RunResult threaded = RunOn(input, ";RBLANK", 4, true);
  EXPECT_TRUE(threaded.work == single.work);
  // Every line was its own, as in the same file with CR LF.
  EXPECT_TRUE(single.work == RunOn(BigInput(), ";RBLANK", 1).work);
}

TEST(StripLines, AFailingLineInAnyChunkLeavesTheLinesBeforeIt) {
  const std::string input = BigInput();
  const std::string bad = "bad @POS:1@ code\r\n";
  // At the start, inside the first chunks, right after a chunk's size, and at the end.
  for (std::size_t at : {std::size_t{0}, std::size_t{5000}, std::size_t{262144},
                         std::size_t{1000000}, std::size_t{2500000}, input.size()}) {
    // The failing line goes in at the next line start.
    const std::size_t start = at == 0 ? 0 : input.find("\r\n", at - 1);
    const std::size_t cut = start == std::string::npos || at == 0 ? at : start + 2;
    const std::string with_bad = input.substr(0, cut) + bad + input.substr(cut);
    SCOPED_TRACE(cut);
    const RunResult expected = RunOn(input.substr(0, cut), "", 1);
    for (int jobs : {1, 3, 8}) {
      SCOPED_TRACE(jobs);
      const RunResult failed = RunOn(with_bad, "", jobs);
      EXPECT_EQ(failed.exit_code, 5);
      EXPECT_TRUE(failed.work == expected.work);
      EXPECT_NE(failed.log.find("Misc Error =  5"), std::string::npos);
      EXPECT_EQ(failed.screen.size(), Screen::kRows * Screen::kColumns);
    }
    // The screen under the report is the same with and without workers.
    EXPECT_EQ(RunOn(with_bad, "", 1).screen, RunOn(with_bad, "", 4).screen);
  }
}

TEST(StripLines, AFailingLineInADialectEndsTheOutputAsOnOneThread) {
  // What a dialect writes last waits for the next line: a failure ends that line.
  const std::string input = BigInput();
  const std::string bad = "@X1Ebad @POS:1@ code\r\n";
  for (std::size_t at : {std::size_t{5000}, std::size_t{1000000}, std::size_t{2500000}}) {
    const std::size_t cut = input.find("\r\n", at) + 2;
    const std::string with_bad = input.substr(0, cut) + bad + input.substr(cut);
    SCOPED_TRACE(cut);
    for (const char* format : {"pipe", "pcboard"}) {
      SCOPED_TRACE(format);
      auto run = [&](int jobs) {
        SimHost sim;
        sim.AddFile("IN.PCB", with_bad);
        const int code = sim.RunArguments({"--jobs=" + std::to_string(jobs),
                                           std::string("--format=") + format, "-o", "-", "in.pcb"});
        return std::pair{code, sim.standard_output()};
      };
      const auto single = run(1);
      EXPECT_EQ(single.first, 5);
      ASSERT_GT(single.second.size(), 1000u);
      EXPECT_TRUE(single.second.ends_with("\r\n"));
      for (int jobs : {3, 8}) {
        SCOPED_TRACE(jobs);
        EXPECT_TRUE(run(jobs) == single);
      }
    }
  }
}

// NULs are dropped as they are read, so that a run of them holds no memory; the lines must
// read as the literal reader reads them, a NUL between a CR and an LF keeping them apart.
TEST(StripLines, RunsOfNulsAnywhereReadAsTheLiteralReaderReadsThem) {
  const std::string nuls(70000, '\0');  // longer than a read
  std::vector<std::string> inputs = {
      nuls,
      nuls + "a\r\n" + nuls + "b" + nuls + "\r\n" + nuls,
      "a\r" + nuls + "\nb\r\n",    // the LF is the next line's, not the CR's
      "a\n" + nuls + "\r\nb\r\n",  // the CR after a kept LF stays in the line
      "a\r" + nuls + "\r" + nuls + "\n\r\n",
      std::string(65535, 'x') + "\r" + nuls + "\n",
  };
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int k = 0; k < 4; ++k) {
    std::string input;
    while (input.size() < 600000) {
      const std::uint32_t pick = next() >> 24;
      if (pick < 40)
        input.append((next() >> 8) % 100000, '\0');
      else
        input.push_back("a\r\n\0"[pick % 4]);
    }
    inputs.push_back(input);
  }
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    std::string expected;
    for (const std::string& line : LiteralReadLines(input)) expected += line + "\r\n";
    for (int jobs : {1, 4}) {
      const RunResult run = RunOn(input, "", jobs);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_TRUE(run.work == expected) << jobs << " jobs";
    }
  }
}

TEST(StripLines, TheFirstCtrlZEndsTheInputInAnyChunk) {
  const std::string input = BigInput();
  for (std::size_t at :
       {std::size_t{10}, std::size_t{262143}, std::size_t{262144}, std::size_t{1500001}}) {
    SCOPED_TRACE(at);
    std::string with_end = input;
    with_end[at] = 26;
    const RunResult cut = RunOn(input.substr(0, at), "", 1);
    for (int jobs : {1, 4}) {
      const RunResult ended = RunOn(with_end, "", jobs);
      EXPECT_EQ(ended.exit_code, 0);
      EXPECT_TRUE(ended.work == cut.work);
    }
  }
}

// The simulated machine as the real one is without a terminal: taken by many threads at once,
// every call under one lock, so that a file is read ahead on a thread of its own.
class ManyThreadsSim : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  bool CallableFromManyThreads() override { return many_threads; }
  bool many_threads = true;  // false: the host of one thread, read on the thread that writes
  bool OpenReadAhead(FileHandle file, FileHandle* ahead) override {
    const bool opened = ForwardingHost::OpenReadAhead(file, ahead);
    read_ahead = read_ahead || opened;
    return opened;
  }
  bool read_ahead = false;  // asked for by the thread that writes only
  /// Memory runs out in the read after this many of the input's.
  int reads_before_no_memory = -1;
  int free_handles = kManyFileHandles;
  int FreeFileHandles() override { return free_handles; }
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override {
    if (reads_before_no_memory >= 0 && reads_++ == reads_before_no_memory) {
      throw std::bad_alloc();
    }
    return ForwardingHost::Read(file, buffer, capacity, got);
  }

 protected:
  std::unique_lock<std::mutex> Hold() override { return std::unique_lock(calls_); }

 private:
  std::mutex calls_;
  int reads_ = 0;
};

struct AheadCase {
  const char* what;
  int exit_code;
  std::string input;
  std::vector<std::string> arguments;
  std::vector<SimHost::Fault> faults;
};

struct WholeRun {
  int exit_code;
  std::string work, out, report, log;
  std::vector<std::string> notices;
  bool read_ahead = false;
};

// A run without a terminal, read ahead on a thread of its own or not.
WholeRun RunWithoutTerminal(const AheadCase& c, bool ahead) {
  SimHost sim;
  sim.terminal = false;
  sim.AddFile("IN.PCB", c.input);
  for (const SimHost::Fault& fault : c.faults) sim.AddFault(fault);
  ManyThreadsSim threads(sim);
  Host& host = ahead ? static_cast<Host&>(threads) : sim;
  WholeRun run{RunCodewash(host, c.arguments), sim.FileText("Strip.$$$"),     sim.FileText("OUT"),
               sim.FileText("CODES.JSON"),     sim.FileText("\\BRAMBLE.ERR"), sim.notices()};
  run.read_ahead = threads.read_ahead;
  EXPECT_EQ(sim.open_handles(), 0);
  return run;
}

// Read ahead, a run ends as it does when the thread that writes reads too: a failed read
// after the lines before it, tried again when the handler says so; a full disk; a failing
// line; a long line between the workers' chunks; a Ctrl-Z and what follows it, for the report.
TEST(StripLines, ReadAheadTheRunEndsAsItDoesReadOnTheWritingThread) {
  const std::string big = BigInput();
  const std::string long_line = "@X1F" + std::string(5 << 20, 'x') + " @USER@\r\n";
  const std::string with_bad = big.substr(0, 1500000 - 2) + "\r\nbad @POS:1@ code\r\n" + big;
  std::string with_end = big;
  with_end[1700000] = 26;
  with_end += "SAUCE00 after the end\r\n";
  using Op = SimHost::Op;
  const AheadCase cases[] = {
      {"plain", 0, big, {"-j4", "in.pcb"}, {}},
      {"plain, ;RBLANK;UPCASE", 0, big, {"-j2", "in.pcb;RBLANK;UPCASE"}, {}},
      {"a device i/o error on the fifth read",
       57,
       big,
       {"-j4", "in.pcb"},
       {{.op = Op::kRead, .name = "IN.PCB", .code = 57, .skip = 4}}},
      {"a denied read, tried again",
       0,
       big,
       {"-j4", "in.pcb"},
       {{.op = Op::kRead, .name = "IN.PCB", .code = 70, .skip = 6}}},
      {"a read failing for good after its tries",
       70,
       big,
       {"-j3", "in.pcb"},
       {{.op = Op::kRead, .name = "IN.PCB", .code = 70, .skip = 2, .times = 100}}},
      {"a full disk",
       61,
       big,
       {"-j4", "in.pcb"},
       {{.op = Op::kWrite, .name = "", .code = 61, .after_bytes = 1000000}}},
      {"a full disk under -o",
       61,
       big,
       {"-j4", "-o", "out", "in.pcb"},
       {{.op = Op::kWrite, .name = "OUT", .code = 61, .after_bytes = 700000}}},
      {"a failing line", 5, with_bad, {"-j4", "in.pcb"}, {}},
      {"long lines", 0, long_line + big + long_line + big, {"-j4", "in.pcb"}, {}},
      {"a Ctrl-Z, with the report",
       0,
       with_end,
       {"-j4", "--format=html", "--report=codes.json", "-o", "out", "in.pcb"},
       {}},
  };
  for (const AheadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WholeRun alone = RunWithoutTerminal(c, false);
    const WholeRun ahead = RunWithoutTerminal(c, true);
    EXPECT_EQ(alone.exit_code, c.exit_code);
    EXPECT_FALSE(alone.read_ahead);
    EXPECT_TRUE(ahead.read_ahead);
    EXPECT_EQ(ahead.exit_code, alone.exit_code);
    EXPECT_TRUE(ahead.work == alone.work) << ahead.work.size() << " against " << alone.work.size();
    EXPECT_TRUE(ahead.out == alone.out) << ahead.out.size() << " against " << alone.out.size();
    EXPECT_EQ(ahead.report, alone.report);
    EXPECT_EQ(ahead.log, alone.log);
    EXPECT_EQ(ahead.notices, alone.notices);
  }
}

// The reading ahead takes a handle of its own only while that leaves a few for the error log
// and the outputs a failure may open.
TEST(StripLines, ReadAheadLeavesTheLastHandlesToAFailure) {
  const std::string big = BigInput();
  for (int free_handles : {3, 4}) {
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN.PCB", big);
    ManyThreadsSim threads(sim);
    threads.free_handles = free_handles;
    EXPECT_EQ(RunCodewash(threads, {"-j4", "in.pcb"}), 0);
    EXPECT_EQ(threads.read_ahead, free_handles > 3) << free_handles;
  }
}

// Memory that runs out in the reading ahead ends the run as it does on the writing thread:
// code 7, the report, every handle closed, and the work file whole lines of the whole run's,
// at least those the writing thread would have written.
TEST(StripLines, ReadAheadMemoryThatRunsOutEndsTheRunWithWholeLines) {
  const std::string big = BigInput();
  const std::string whole = RunOn(big, "", 1).work;
  for (int reads : {3, 7}) {
    SCOPED_TRACE(reads);
    std::string work[2], log[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
      SimHost sim;
      sim.terminal = false;
      sim.AddFile("IN.PCB", big);
      ManyThreadsSim threads(sim);
      threads.reads_before_no_memory = reads;
      threads.many_threads = ahead == 1;
      EXPECT_EQ(RunCodewash(threads, {"-j4", "in.pcb"}), 7);
      EXPECT_EQ(threads.read_ahead, ahead == 1);
      EXPECT_EQ(sim.open_handles(), 0);
      work[ahead] = sim.FileText("Strip.$$$");
      log[ahead] = sim.FileText("\\BRAMBLE.ERR");
      EXPECT_TRUE(work[ahead].empty() || work[ahead].ends_with("\r\n"));
      EXPECT_EQ(whole.compare(0, work[ahead].size(), work[ahead]), 0);
    }
    EXPECT_GE(work[1].size(), work[0].size());
    EXPECT_EQ(log[1], log[0]);
  }
}

}  // namespace
}  // namespace codewash
