// The failure handler on the simulated machine: log records, screen report, tones, retries.
#include "runtime/handler.h"

#include <gtest/gtest.h>

#include "runtime/program_end.h"
#include "runtime/run.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// With its CR LF this line takes 65 bytes, a length that the test of a log that fills up relies
// on.
const std::string kStars(63, '*');
// The two lines that open a log record. The time stamp is that of the simulated clock, so the
// expected text can be fixed.
const std::string kHeader = kStars + "\r\n12-21-94 (13:05) Bramblekit v1.0\r\n";

// Ends each string with CR LF, also an empty one: the "" in the denial records stands for a blank
// line.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The log counts the retries made earlier, so the first one says 0, while the window calls the
// same retry #1.
std::string RetryLine(int before) {
  return "  Permission denied, trying again in 5 seconds (retries made before: " +
         std::to_string(before) + ")";
}

// A run whose input opens at the check but fails with `code` when the run opens it.
int RunWithInputFailing(SimHost& sim, int code, int times = 1) {
  sim.AddFile("IN.PCB", "first\r\nsecond\r\n");
  // skip lets the open of the existence check through, so the run starts and then fails at its own
  // open. times is the number of opens that fail after that; a retry beyond them succeeds.
  sim.AddFault(
      {.op = SimHost::Op::kOpenRead, .name = "IN.PCB", .code = code, .skip = 1, .times = times});
  return sim.RunArguments({"in.pcb"});
}

TEST(HandleFailure, FileNotFoundLogsFourLinesReportsAndEndsWith53) {
  SimHost sim;
  // An older entry shows that the record is appended and the log not started anew.
  sim.AddFile("\\BRAMBLE.ERR", "earlier\r\n");
  std::uint32_t entered = 0;
  sim.on_idle = [&](const Screen&) {
    if (!entered && !sim.tones().empty()) entered = sim.tones().front().start;
  };
  EXPECT_EQ(RunWithInputFailing(sim, 53), 53);
  // In "0:4" the 4 is the stage the run had reached when it failed; the record names no file.
  EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"),
            "earlier\r\n" + kHeader + Lines({"File not found:", "  Error Code 0:4"}));
  EXPECT_EQ(TextAt(sim.screen(), 12, 12, 15), "File not found:");
  EXPECT_EQ(TextAt(sim.screen(), 15, 12, 12), "????????.???");
  EXPECT_EQ(sim.CellAt(12, 12).fg, 0);
  EXPECT_EQ(sim.CellAt(12, 12).bg, 7);
  // The name's 12 characters start at column 12, so column 23 is the last one on the grey ground.
  EXPECT_EQ(sim.CellAt(15, 23).bg, 7);
  // The windows stay underneath: the strip window's frame is still there.
  EXPECT_EQ(sim.CellAt(3, 1).ch, 0xDA);
  // The later times are counted from the first tone, since the ticks before it are not what is
  // tested.
  const std::uint32_t t = sim.tones().front().start;
  // Each tone starts as the one before ends: 2 ticks, then 1, then 3.
  EXPECT_EQ(sim.tones(),
            (std::vector<SimHost::ToneRecord>{{1000, 2, t}, {300, 1, t + 2}, {1000, 3, t + 3}}));
  // Ten seconds of pause after the last tone started.
  EXPECT_EQ(sim.Ticks(), t + 3 + 183);
  EXPECT_EQ(sim.screen().CursorRow(), 23);
  EXPECT_EQ(sim.screen().Foreground(), 15);
  EXPECT_EQ(sim.open_handles(), 0);
}

// What one failure code shows: two lines on the screen, and words for the line that names the
// input.
struct ReportCase {
  int code;
  std::string line1;
  // Depending on the code this is the stage, the name's placeholder, the memory figures or
  // nothing.
  std::string line2;
  std::string words;  // the named line's words
};

TEST(HandleFailure, ReportLinesByCode) {
  for (const ReportCase& c : {
           ReportCase{7, "Out of memory", "Str=41*Left=312*Stack=1630", "out of memory"},
           ReportCase{52, "File not found:", "????????.???", "failure code 52"},
           ReportCase{57, "Device i/o error", "Error Code 0:4", "device input/output error"},
           ReportCase{61, "Disk full", "Error Code 0:4", "disk full"},
           ReportCase{64, "Bad file name: ", "????????.???", "bad file name"},
           ReportCase{67, "Too many files open", "Error Code 0:4", "too many files open"},
           ReportCase{68, "Device unavailable", "", "device unavailable"},
           ReportCase{69, "Communication-buffer overflow", "", "failure code 69"},
           ReportCase{71, "Disk not ready", "Error Code 0:4", "disk not ready"},
           ReportCase{72, "Disk-media error", "Error Code 0:4", "disk media error"},
           ReportCase{75, "Path/file access error opening:", "????????.???",
                      "path/file access error"},
           ReportCase{76, "Path/file access error opening:", "????????.???", "no such folder"},
           ReportCase{11, "Misc Error =  11", "Error Code 0:4", "failure code 11"},
       }) {
    SCOPED_TRACE(c.code);
    SimHost sim;
    // Without a terminal the two report lines also arrive as notices, and the pause is skipped.
    sim.terminal = false;
    EXPECT_EQ(RunWithInputFailing(sim, c.code), c.code);
    // Only line 1 goes to the log; the memory report is for the screen.
    EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"), kHeader + Lines({c.line1, "  Error Code 0:4"}));
    EXPECT_EQ(TextAt(sim.screen(), 12, 12, c.line1.size()), c.line1);
    // One column more than the text is read, and it must be blank. For an empty second line this
    // checks that nothing was printed there.
    EXPECT_EQ(TextAt(sim.screen(), 15, 12, c.line2.size() + 1), c.line2 + " ");
    std::vector<std::string> expected = {c.line1};
    // A report without a second line sends no blank notice in its place.
    if (!c.line2.empty()) expected.push_back(c.line2);
    expected.push_back("codewash: in.pcb: cannot open: " + c.words);
    EXPECT_EQ(sim.notices(), expected);
  }
}

// A machine that runs out of memory when the environment is read.
class OutOfMemoryHost : public SimHost {
 public:
  // The environment is asked for when a macro such as @ENV=PATH@ is filled in, so the run fails in
  // the middle of its text and not at the start.
  std::vector<std::string> Environment() override { throw std::bad_alloc(); }
};

// An exception from inside the rewriting must end like a numbered failure: lines done are on the
// disk, the log has its record and the exit code is 7.
TEST(HandleFailure, RunningOutOfMemoryIsFailure7) {
  OutOfMemoryHost sim;
  sim.AddFile("IN.PCB", "kept\r\n@ENV=PATH@\r\n");
  EXPECT_EQ(sim.RunArguments({"in.pcb"}), 7);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "kept\r\n");
  EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"), kHeader + Lines({"Out of memory", "  Error Code 0:4"}));
  EXPECT_EQ(TextAt(sim.screen(), 15, 12, 26), "Str=41*Left=312*Stack=1630");
}

// What the log holds after `denials` denied opens of the input, each retried.
std::string DenialRecords(int denials) {
  // The first denial writes a header and its retry line. The second writes the header again, with
  // the detail lines, and from then on each denial adds just its retry line. Three denials thus
  // give two headers and the counts 0, 1 and 2.
  if (denials == 0) return "";
  std::string records = kHeader + Lines({RetryLine(0)});
  if (denials == 1) return records;
  records += kHeader +
             Lines({"  Permission denied opening file :", "  ????????.???", "  ????????.???", ""});
  for (int n = 1; n < denials; ++n) records += Lines({RetryLine(n)});
  return records;
}

// A failure while a line is rewritten is not retried: the run stops at the bad line, and "never"
// after it does not reach the work file.
TEST(HandleFailure, ABadDelayOrPositionCodeEndsTheRunWithCode5) {
  const struct {
    const char* bad;
    int denials;  // of the input's open, before the run reads it
  } kCases[] = {
      {"a short delay @DELAY:5@", 0},
      {"xyz@POS:2@", 0},
      // The rewriting group has retried nothing: its record gets its own header, however
      // many retries the main group made.
      {"xyz@POS:2@", 2},
      {"xyz@POS:2@", 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.bad) + ", denials " + std::to_string(c.denials));
    SimHost sim;
    // The code @X1F takes the F, which leaves "also kept" as the text of the second line.
    sim.AddFile("IN.PCB", std::string("kept\r\n@X1Falso kept\r\n") + c.bad + "\r\nnever\r\n");
    // The denials are used up by retries of the open, so the run still reaches the bad code, with
    // retries already counted.
    if (c.denials > 0) {
      sim.AddFault({.op = SimHost::Op::kOpenRead,
                    .name = "IN.PCB",
                    .code = kPermissionDenied,
                    .skip = 1,
                    .times = c.denials});
    }
    EXPECT_EQ(sim.RunArguments({"in.pcb"}), 5);
    EXPECT_EQ(sim.FileText("Strip.$$$"), "kept\r\nalso kept\r\n");
    // The record of code 5 has a full header of its own, even right after the retry lines.
    EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"),
              DenialRecords(c.denials) + kHeader + Lines({"Misc Error =  5", "  Error Code 0:4"}));
    EXPECT_EQ(TextAt(sim.screen(), 12, 12, 15), "Misc Error =  5");
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

// Code 70 is the permission denial, the one failure here that is tried again. The run then goes on
// as if nothing had happened and ends with 0.
TEST(HandleFailure, ADenialIsRetriedAndTheRunCompletes) {
  SimHost sim;
  sim.terminal = false;
  bool notice_seen = false;
  sim.on_idle = [&](const Screen& screen) {
    // The notice stands only during the pause, so it is looked for at each idle call and
    // remembered once seen.
    notice_seen |= TextAt(screen, 19, 13, 24) == "  ReTry #1 in 5 Seconds ";
  };
  EXPECT_EQ(RunWithInputFailing(sim, 70), 0);
  EXPECT_TRUE(notice_seen);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "first\r\nsecond\r\n");
  EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"), kHeader + Lines({RetryLine(0)}));
  EXPECT_EQ(sim.notices(),
            (std::vector<std::string>{"Permission denied opening file : ????????.???",
                                      "ReTry #1 in 5 Seconds"}));
}

// Three denials are needed to see that the header and the detail lines come back once, at the
// second, and not at the third.
TEST(HandleFailure, ASecondDenialWritesTheHeaderAgainWithTheDetailLines) {
  SimHost sim;
  EXPECT_EQ(RunWithInputFailing(sim, 70, 3), 0);
  EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"),
            kHeader + Lines({RetryLine(0)}) + kHeader +
                Lines({"  Permission denied opening file :", "  ????????.???", "  ????????.???", "",
                       RetryLine(1), RetryLine(2)}));
  EXPECT_EQ(sim.FileText("Strip.$$$"), "first\r\nsecond\r\n");
}

TEST(HandleFailure, TheErrorWindowShowsItsTexts) {
  SimHost sim;
  // The retry line is the sign that the window is complete, since the other texts checked here
  // stand above it.
  sim.CaptureScreenWhen(
      [](const Screen& screen) { return TextAt(screen, 19, 13, 9) == "  ReTry #"; });
  EXPECT_EQ(RunWithInputFailing(sim, 70), 0);
  ASSERT_TRUE(sim.captured());
  const Screen& seen = *sim.captured();
  EXPECT_EQ(seen.At(13, 11).ch, 0xDA);
  EXPECT_EQ(TextAt(seen, 13, 35, 10), "  Error ! ");
  EXPECT_EQ(seen.At(13, 37).fg, 15);
  EXPECT_EQ(TextAt(seen, 14, 13, 34), "  Permission denied opening file :");
  EXPECT_EQ(seen.At(14, 15).fg, 4);
  EXPECT_EQ(seen.At(14, 15).bg, 7);
  EXPECT_EQ(TextAt(seen, 15, 13, 14), "  ????????.???");
  EXPECT_EQ(TextAt(seen, 17, 13, 16), "  Error Code 0:4");
  EXPECT_EQ(seen.At(17, 15).fg, 0);
  // Row 16 is a dividing line joined to the frame: 0xC3 at the left edge, 0xC4 across and 0xB4 at
  // the right edge in column 69.
  EXPECT_EQ(TextAt(seen, 16, 11, 3), "\xC3\xC4\xC4");
  EXPECT_EQ(seen.At(16, 68).ch, 0xC4);
  EXPECT_EQ(seen.At(16, 69).ch, 0xB4);
}

// The limit is 40 retries, so the 41st denial is the one that ends the run. Fewer would let the
// last retry succeed.
TEST(HandleFailure, FortyOneDenialsAbortWithCode70) {
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "watched" : "no terminal");
    SimHost sim;
    sim.terminal = terminal;
    const std::uint32_t start = sim.Ticks();
    EXPECT_EQ(RunWithInputFailing(sim, 70, 41), 70);
    std::string retries;
    // The counts 0 and 1 stand in the two records with headers, so 2 to 39 follow here, 40 retries
    // together.
    for (int n = 2; n < 40; ++n) retries += RetryLine(n) + "\r\n";
    EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"),
              kHeader + Lines({RetryLine(0)}) + kHeader +
                  Lines({"  Permission denied opening file :", "  ????????.???", "  ????????.???",
                         "", RetryLine(1)}) +
                  retries + Lines({"  Tried 40 Times.  Aborting."}));
    // The input was never opened, so no line could be written.
    EXPECT_EQ(sim.FileText("Strip.$$$"), "");
    EXPECT_EQ(sim.open_handles(), 0);
    // Each of the 40 retries waits its five seconds (91.02 ticks, so 92 whole ones) either way.
    const std::uint32_t retry_pauses = 40 * 92;
    if (!terminal) {
      EXPECT_EQ(sim.notices().back(), "codewash: in.pcb: cannot open: permission denied");
      // The abort message comes just before the closing line that names the input.
      EXPECT_EQ(sim.notices().end()[-2], "Tried 40 Times.  Aborting.");
      // The abort's tones and its ten-second pause are for a watcher only.
      EXPECT_TRUE(sim.tones().empty());
      // Exactly 40 * 92 = 3680 ticks: the retry pauses are real waits for the file, so they stay
      // even when nobody is watching.
      EXPECT_EQ(sim.Ticks() - start, retry_pauses);
      continue;
    }
    const auto& tones = sim.tones();
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones[tones.size() - 2].hz, 1000);
    // Halves are exact in binary, so these lengths can be compared with equality.
    EXPECT_EQ(tones[tones.size() - 2].ticks, 1.5);
    EXPECT_EQ(tones.back().hz, 100);
    EXPECT_EQ(tones.back().ticks, 0.5);
    // Here the ten seconds of the abort come on top, at least 3680 + 183 = 3863 ticks, plus the
    // tones.
    EXPECT_GE(sim.Ticks() - start, retry_pauses + 183);
  }
}

TEST(HandleFailure, EachGroupCountsItsOwnRetries) {
  SimHost sim;
  codewash::Run run(sim);
  run.failure.error_stage = 4;
  // The main group starts with its 40 retries used up, so a count shared between the groups would
  // end the run at the first denial below.
  run.failure.retry_count[static_cast<int>(HandlerGroup::kMain)] = 40;
  int tries = 0;
  {
    // Makes the screen group current until the end of the block; the main group is then back, as
    // checked after it.
    HandlerScope scope(run, HandlerGroup::kScreen);
    // The call is repeated as long as it returns a denial: the first try is refused, the second
    // returns 0, which makes one retry.
    Retrying(run, [&] { return ++tries == 1 ? kPermissionDenied : 0; });
  }
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(run.failure.retry_count[static_cast<int>(HandlerGroup::kScreen)], 1);
  EXPECT_EQ(run.failure.group, HandlerGroup::kMain);
  try {
    // Back in the main group, whose count is at the limit, the first denial leaves by ProgramEnd
    // with no further try.
    Retrying(run, [&] { return kPermissionDenied; });
    ADD_FAILURE() << "the exhausted main group retried";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, kPermissionDenied);
  }
}

// The stage is set by hand on a bare Run, since a whole run fails at the stage it happens to have
// reached. It must appear in the log, indented, and on the screen.
TEST(HandleFailure, TheStageLineTellsWhereTheRunWas) {
  for (int stage : {0, 66, 4}) {
    SCOPED_TRACE(stage);
    SimHost sim;
    codewash::Run run(sim);
    run.failure.error_stage = stage;
    try {
      // Fail leaves by throwing ProgramEnd, which carries the exit code, so the line after it is
      // reached only if that breaks.
      Fail(run, 57);
      ADD_FAILURE() << "Fail returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_code, 57);
    }
    const std::string stage_line = "Error Code 0:" + std::to_string(stage);
    EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"),
              kHeader + Lines({"Device i/o error", "  " + stage_line}));
    EXPECT_EQ(TextAt(run.screen, 15, 12, stage_line.size()), stage_line);
  }
}

// Two kinds of pause are cut: the one after a final report, and the five seconds before each
// retry.
TEST(HandleFailure, AKeyCutsEachPauseShort) {
  {
    SimHost sim;
    sim.AddFile("IN.PCB", "x\r\n");
    sim.AddFault({.op = SimHost::Op::kOpenRead, .name = "IN.PCB", .code = 61, .skip = 1});
    sim.PressKeyAt(1030);
    EXPECT_EQ(sim.RunArguments({"in.pcb"}), 61);
    // The run ends on the very tick of the key; the pause would otherwise have lasted 183 ticks
    // from the last tone.
    EXPECT_EQ(sim.Ticks(), 1030u);
  }
  {
    SimHost sim;
    sim.AddFile("IN.PCB", "x\r\n");
    sim.AddFault(
        {.op = SimHost::Op::kOpenRead, .name = "IN.PCB", .code = 70, .skip = 1, .times = 41});
    // One key for each of the 40 retry pauses and one for the abort pause.
    for (int i = 0; i < 41; ++i) sim.PressKeyAt(1000);
    EXPECT_EQ(sim.RunArguments({"in.pcb"}), 70);
    // Only the abort's tones still take their time.
    EXPECT_LT(sim.Ticks(), 1010u);
  }
}

// A log that cannot be opened must neither hide the failure nor change the exit code: the record
// is held back and printed once the screen is done.
TEST(HandleFailure, AnUnwritableLogGoesToStandardErrorAfterTheRun) {
  SimHost sim;
  sim.terminal = true;
  // The log is denied with the same code that makes an input wait and retry. The high count keeps
  // it closed however often the handler tries.
  sim.AddFault({.op = SimHost::Op::kOpenAppend, .name = "\\BRAMBLE.ERR", .code = 70, .times = 100});
  EXPECT_EQ(RunWithInputFailing(sim, 61), 61);
  EXPECT_FALSE(sim.Exists("\\BRAMBLE.ERR"));
  EXPECT_EQ(sim.notices(),
            (std::vector<std::string>{
                "Codewash: could not write the error log \\BRAMBLE.ERR (permission denied); "
                "it would have held:",
                kStars, "12-21-94 (13:05) Bramblekit v1.0", "Disk full", "  Error Code 0:4",
                // After the screen, the line that names the failure.
                "codewash: in.pcb: cannot open: disk full"}));
}

TEST(HandleFailure, ALogThatFillsUpKeepsTheRestForStandardError) {
  SimHost sim;
  // 65 bytes are the 63 stars and their CR LF, so the first line fits exactly and the next write
  // finds the disk full.
  sim.AddFault({.op = SimHost::Op::kWrite, .name = "\\BRAMBLE.ERR", .code = 61, .after_bytes = 65});
  EXPECT_EQ(RunWithInputFailing(sim, 57), 57);
  EXPECT_EQ(sim.FileText("\\BRAMBLE.ERR"), kStars + "\r\n");
  // The explanation, the three log lines that did not fit and the line naming the input make five.
  ASSERT_EQ(sim.notices().size(), 5u);  // the log's lines, then the failure's
  EXPECT_EQ(sim.notices()[0],
            "Codewash: could not write the error log \\BRAMBLE.ERR (disk full); it would have "
            "held:");
  // The stars are already in the log, so what is held back starts with the date line and nothing
  // is reported twice.
  EXPECT_EQ(sim.notices()[1], "12-21-94 (13:05) Bramblekit v1.0");
}

}  // namespace
}  // namespace codewash
