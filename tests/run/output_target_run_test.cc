// An output named with -o on the simulated machine: written into a temporary beside it and
// put in place only when the run ends with 0; every other end leaves it as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// Drives whole runs on a simulated machine and checks what they leave behind: file bytes,
// temporaries, open handles, notices and the exit code. A test first sets up its files and, where
// it needs them, devices and faults, because these must be in place before the run reaches the
// operation they affect. A name ending in ~1 is the temporary, and its absence afterwards shows
// that the run cleaned up. The recorded list of operations shows when the commit came. Lines makes
// inputs long enough for a run to be stopped midway.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Compares whole notices, so a note with one more word at its end is not found; order and repeats
// do not matter.
bool HasNote(const SimHost& sim, const std::string& note) {
  return std::find(sim.notices().begin(), sim.notices().end(), note) != sim.notices().end();
}

TEST(OutputTargetRun, TheTargetChangesOnlyAtTheEndOfASuccessfulRun) {
  // The plain strip and the ENCRIPT translation both have to keep to the temporary and the late
  // commit, so the same checks run for each.
  for (const char* tail : {"in.pcb", "in.pcb;ENCRIPT"}) {
    SCOPED_TRACE(tail);
    SimHost sim;
    sim.AddFile("IN.PCB", "@X0Fnew\r\n");
    sim.AddFile("OUT.TXT", "old\r\n");
    // The old bytes stay readable under the name while the run shows its windows.
    bool old_while_running = true;
    sim.on_idle = [&](const Screen&) {
      // Idle moments before the temporary exists say nothing about the target and are passed over.
      // The flag can only turn from true to false, so one bad moment is not hidden by later good
      // ones.
      if (!sim.Exists("OUT.TXT~1")) return;
      old_while_running = old_while_running && sim.FileText("OUT.TXT") == "old\r\n";
    };
    EXPECT_EQ(sim.RunArguments({"-o", "out.txt", tail}), 0);
    EXPECT_TRUE(old_while_running);
    // The two tails write different bytes, so the check only asks that the old ones are gone.
    EXPECT_NE(sim.FileText("OUT.TXT"), "old\r\n");
    EXPECT_FALSE(sim.Exists("OUT.TXT~1"));
    EXPECT_EQ(sim.open_handles(), 0);
    // The commit is the last file operation, after everything was closed.
    ASSERT_FALSE(sim.operations().empty());
    EXPECT_EQ(sim.operations().back(), "COMMIT OUT.TXT");
    EXPECT_TRUE(sim.notices().empty());
  }
}

TEST(OutputTargetRun, EveryOtherEndKeepsTheOldBytesAndRemovesTheTemporary) {
  // One way for a run to end badly. Faults go to the host as they stand, while a signal has to be
  // placed by a rehearsal, because its moment is given as a count of operations.
  struct Case {
    const char* what;
    std::string input;
    std::vector<SimHost::Fault> faults;
    int signal_after_reads;  // 0: none
    // A fault's own code comes back as the exit code, such as 61 for the full disk; the signal
    // gives 128 + 15 = 143 and the failing line gives 5.
    int exit_code;
  };
  // This is 348,894 bytes, as 20,001 of the lines have five digits and take 12 bytes each. The
  // disk can therefore fill up at 70,000 bytes with much of the text still to come, and there is a
  // second read for the input fault and the signal to hit.
  const std::string big = Lines(30000);
  const std::vector<Case> cases = {
      {"a line that fails", "one\r\nabcdef@POS:2@x\r\n", {}, 0, 5},
      {"a full disk",
       big,
       {{.op = SimHost::Op::kWrite, .name = "OUT.TXT~1", .code = 61, .after_bytes = 70000}},
       0,
       61},
      {"an input that cannot be read on",
       big,
       {{.op = SimHost::Op::kRead, .name = "IN.PCB", .code = 57, .skip = 1}},
       0,
       57},
      {"a signal while reading", big, {}, 2, 128 + 15},
      {"denials that run out",
       big,
       {{.op = SimHost::Op::kWrite, .name = "OUT.TXT~1", .code = 70, .times = 41}},
       0,
       70},
      {"a commit that fails",
       "one\r\n",
       {{.op = SimHost::Op::kCommit, .name = "OUT.TXT", .code = 75}},
       0,
       75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN.PCB", c.input);
    sim.AddFile("OUT.TXT", "old\r\n");
    for (const SimHost::Fault& fault : c.faults) sim.AddFault(fault);
    if (c.signal_after_reads > 0) {
      // A rehearsal without the signal records the operations. Its count fits the real run only
      // while both hosts get the same input, old output, terminal setting and arguments.
      SimHost clean;
      clean.terminal = false;
      clean.AddFile("IN.PCB", c.input);
      clean.AddFile("OUT.TXT", "old\r\n");
      ASSERT_EQ(clean.RunArguments({"-o", "out.txt", "in.pcb"}), 0);
      int reads = 0;
      std::size_t after = 0;
      // Finds how many operations are over once the wanted read is done. If the second READ IN.PCB
      // stood at index 9, after would become 10 and end the loop; 0 means not found yet.
      for (std::size_t i = 0; i < clean.operations().size() && !after; ++i) {
        if (clean.operations()[i] == "READ IN.PCB" && ++reads == c.signal_after_reads)
          after = i + 1;
      }
      sim.SignalAfterOperations(after, 15);
    }
    EXPECT_EQ(sim.RunArguments({"-o", "out.txt", "in.pcb"}), c.exit_code);
    EXPECT_EQ(sim.FileText("OUT.TXT"), "old\r\n");
    EXPECT_FALSE(sim.Exists("OUT.TXT~1"));
    EXPECT_EQ(sim.open_handles(), 0);
    // The notice spells the output as it was typed, out.txt, although the machine knows the file
    // as OUT.TXT. A failed commit brings it too, since the old bytes are kept there as well.
    EXPECT_TRUE(HasNote(sim, "codewash: out.txt: output not changed, the run did not finish"));
  }
  // A commit that fails names the output it could not replace.
  SimHost sim;
  sim.terminal = false;
  sim.AddFile("IN.PCB", "one\r\n");
  // No OUT.TXT is added this time, so the notice has to come from the failed commit alone and not
  // from an old file being there.
  sim.AddFault({.op = SimHost::Op::kCommit, .name = "OUT.TXT", .code = 75});
  EXPECT_EQ(sim.RunArguments({"-o", "out.txt", "in.pcb"}), 75);
  EXPECT_TRUE(HasNote(sim, "codewash: out.txt: cannot replace: path/file access error"));
}

TEST(OutputTargetRun, ARetriedCommitPutsTheOutputInPlace) {
  SimHost sim;
  sim.terminal = false;
  sim.AddFile("IN.PCB", "one\r\n");
  sim.AddFile("OUT.TXT", "old\r\n");
  // Two denials are fewer than the run sits out, unlike the 41 denied writes above, so a later try
  // succeeds and the run ends with 0.
  sim.AddFault({.op = SimHost::Op::kCommit, .name = "OUT.TXT", .code = 70, .times = 2});
  EXPECT_EQ(sim.RunArguments({"-o", "out.txt", "in.pcb"}), 0);
  EXPECT_EQ(sim.FileText("OUT.TXT"), "one\r\n");
  EXPECT_FALSE(sim.Exists("OUT.TXT~1"));
}

TEST(OutputTargetRun, ADeviceIsStreamedIntoAndKeepsTheLinesBeforeAFailure) {
  SimHost sim;
  sim.terminal = false;
  sim.AddDevice("PRN");
  sim.AddFile("IN.PCB", "one\r\nabcdef@POS:2@x\r\n");
  EXPECT_EQ(sim.RunArguments({"-o", "prn", "in.pcb"}), 5);
  // The first line reaches the device before the second one fails and cannot be taken back. That
  // is why a device has no temporary, no commit and no notice that it was left unchanged.
  EXPECT_EQ(sim.FileText("PRN"), "one\r\n");
  EXPECT_FALSE(sim.Exists("PRN~1"));
  EXPECT_EQ(std::count(sim.operations().begin(), sim.operations().end(), "COMMIT PRN"), 0);
  EXPECT_FALSE(HasNote(sim, "codewash: prn: output not changed, the run did not finish"));
}

TEST(OutputTargetRun, AnOutputThatCannotBeMadeIsNamedInALine) {
  struct Case {
    int code;
    const char* words;
  };
  // The words depend on the code alone: the same failing open with 76, 75 or 61 gives three
  // endings to one notice.
  for (const Case& c :
       {Case{76, "no such folder"}, Case{75, "path/file access error"}, Case{61, "disk full"}}) {
    SCOPED_TRACE(c.code);
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN.PCB", "one\r\n");
    // The fault is keyed by the machine's form of the name, in capitals with a backslash, while
    // the argument and the notice keep nodir/out.txt.
    sim.AddFault({.op = SimHost::Op::kOpenAppend, .name = "NODIR\\OUT.TXT", .code = c.code});
    EXPECT_EQ(sim.RunArguments({"-o", "nodir/out.txt", "in.pcb"}), c.code);
    EXPECT_TRUE(HasNote(sim, std::string("codewash: nodir/out.txt: cannot create: ") + c.words));
    EXPECT_EQ(sim.open_handles(), 0);
  }
  // A denial that is lifted in time leaves no such line.
  SimHost sim;
  sim.terminal = false;
  sim.AddFile("IN.PCB", "one\r\n");
  // Opening is denied twice and then allowed, so the notice must wait until the retries are used
  // up instead of coming with the first denial.
  sim.AddFault({.op = SimHost::Op::kOpenAppend, .name = "OUT.TXT", .code = 70, .times = 2});
  EXPECT_EQ(sim.RunArguments({"-o", "out.txt", "in.pcb"}), 0);
  EXPECT_EQ(sim.FileText("OUT.TXT"), "one\r\n");
  EXPECT_FALSE(HasNote(sim, "codewash: out.txt: cannot create: permission denied"));
}

TEST(OutputTargetRun, AReportFileIsPutInPlaceWithTheOutput) {
  for (bool commit_fails : {false, true}) {
    SCOPED_TRACE(commit_fails ? "the output's commit fails" : "a good run");
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN.PCB", "@X0Fone\r\n");
    sim.AddFile("OUT.TXT", "old\r\n");
    sim.AddFile("CODES.JSON", "old report\r\n");
    if (commit_fails) sim.AddFault({.op = SimHost::Op::kCommit, .name = "OUT.TXT", .code = 75});
    EXPECT_EQ(sim.RunArguments({"--report=codes.json", "-o", "out.txt", "in.pcb"}),
              commit_fails ? 75 : 0);
    // The report must not go in place ahead of the output: if the output's commit then failed, the
    // new report would describe a file that was never replaced.
    if (commit_fails) {
      EXPECT_EQ(sim.FileText("CODES.JSON"), "old report\r\n");
      EXPECT_EQ(sim.FileText("OUT.TXT"), "old\r\n");
    } else {
      EXPECT_TRUE(sim.FileText("CODES.JSON").starts_with("{")) << sim.FileText("CODES.JSON");
      EXPECT_EQ(sim.FileText("OUT.TXT"), "one\r\n");
    }
    EXPECT_FALSE(sim.Exists("CODES.JSON~1"));
    EXPECT_FALSE(sim.Exists("OUT.TXT~1"));
  }
}

TEST(OutputTargetRun, ABatchWritesEachOutputAsATarget) {
  SimHost sim;
  sim.AddFile("GEN\\GOOD", "@X0Fgood\r\n");
  sim.AddFile("GEN\\BAD", "one\r\nabcdef@POS:2@x\r\n");
  sim.AddFile("TXT\\GOOD", "old good\r\n");
  sim.AddFile("TXT\\BAD", "old bad\r\n");
  sim.AddDevice("TXT\\PRN");
  sim.AddFile("GEN\\PRN", "to the printer\r\n");
  // The failing file stands in the middle: gen/prn after it is still written, so one failure does
  // not stop the batch, yet its 5 is the exit code of the whole run.
  EXPECT_EQ(sim.RunArguments({"-d", "txt", "gen/good", "gen/bad", "gen/prn"}), 5);
  EXPECT_EQ(sim.FileText("TXT\\GOOD"), "good\r\n");
  EXPECT_EQ(sim.FileText("TXT\\BAD"), "old bad\r\n");
  EXPECT_EQ(sim.FileText("TXT\\PRN"), "to the printer\r\n");
  for (const char* name : {"TXT\\GOOD~1", "TXT\\BAD~1", "TXT\\PRN~1"}) {
    EXPECT_FALSE(sim.Exists(name)) << name;
  }
  EXPECT_EQ(sim.open_handles(), 0);
}

TEST(OutputTargetRun, AClosedStandardOutputEndsTheRunWithoutAReport) {
  struct Case {
    const char* what;
    bool closed_at_start;
  };
  for (const Case& c : {Case{"closed from the start", true}, Case{"its reader went away", false}}) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    sim.AddFile("IN.PCB", Lines(30000));
    sim.standard_output_closed = c.closed_at_start;
    // Skipping one write lets the first part of the text through, so the output closes midway
    // instead of at the start.
    if (!c.closed_at_start) {
      sim.AddFault({.op = SimHost::Op::kWrite,
                    .name = SimHost::kStandardOutputFile,
                    .code = kOutputClosed,
                    .skip = 1});
    }
    EXPECT_EQ(sim.RunArguments({"-o", "-", "in.pcb"}), kOutputClosed);
    // The list is compared whole, so a second notice of whatever kind fails the test.
    EXPECT_EQ(sim.notices(),
              (std::vector<std::string>{
                  "codewash: standard output is closed: the text was not all written"}));
    // No device fault to log, and no pause for a report nobody reads.
    EXPECT_FALSE(sim.Exists("\\BRAMBLE.ERR"));
    EXPECT_EQ(sim.open_handles(), 0);
    // With about 18 ticks to the second and a start at 1000, this allows less than one second, far
    // below the 183 ticks of a failure report's pause.
    EXPECT_LT(sim.Ticks(), 1000u + 18);
  }
}

}  // namespace
}  // namespace codewash
