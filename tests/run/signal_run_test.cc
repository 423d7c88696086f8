// Signals on the simulated machine: one that comes while lines are read, during the failure
// report's pause or during a wait ends the run with 128 plus its number, and every line done
// before it is in the work file.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/sim_host.h"

namespace codewash {
namespace {

constexpr int kInterrupt = 2, kHangUp = 1, kTerminate = 15;

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The position of the `n`th operation that starts with `what`, counted from 1.
std::size_t NthOperation(const std::vector<std::string>& operations, const std::string& what,
                         int n) {
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (operations[i] == what && --n == 0) return i + 1;
  }
  return 0;
}

TEST(SimulatedSignals, WhileLinesAreReadEndTheRunWithTheLinesDone) {
  const std::string input = Lines(100000);  // several reads of the reader
  SimHost clean;
  clean.terminal = false;
  clean.AddFile("IN.PCB", input);
  ASSERT_EQ(clean.RunArguments({"in.pcb"}), 0);
  for (int signal : {kInterrupt, kHangUp, kTerminate}) {
    for (int block : {1, 2, 3}) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " after read " + std::to_string(block));
      SimHost sim;
      sim.terminal = false;
      sim.AddFile("IN.PCB", input);
      const std::size_t after = NthOperation(clean.operations(), "READ IN.PCB", block);
      ASSERT_GT(after, 0u);
      sim.SignalAfterOperations(after, signal);
      EXPECT_EQ(sim.RunArguments({"in.pcb"}), 128 + signal);
      EXPECT_EQ(sim.open_handles(), 0);
      const std::string work = sim.FileText("Strip.$$$");
      // Whole lines only: those of the blocks read before the signal, less the one cut off.
      EXPECT_EQ(input.compare(0, work.size(), work), 0);
      EXPECT_TRUE(work.empty() || work.ends_with("\r\n"));
      EXPECT_GT(work.size() + 16, static_cast<std::size_t>(block - 1) * 64 * 1024);
      EXPECT_LT(work.size(), input.size());
    }
  }
}

TEST(SimulatedSignals, RightAfterTheReadThatBringsTheCtrlZKeepWhatFollowsItOut) {
  // A record after the end of the text, as a drawing program leaves it, must never reach the
  // work file: the Ctrl-Z ends the input before the signal cuts the lines read.
  const std::string tail = "AAA\x1aSAUCE00 junk @USER@\r\nJUNK\r\n";
  for (int count : {3000, 9000, 20000}) {  // the Ctrl-Z in the first, second or fourth block
    const std::string text = Lines(count);
    SimHost clean;
    clean.terminal = false;
    clean.AddFile("IN.PCB", text + tail);
    ASSERT_EQ(clean.RunArguments({"in.pcb"}), 0);
    ASSERT_EQ(clean.FileText("Strip.$$$"), text + "AAA\r\n");
    const int reads = static_cast<int>(
        std::count(clean.operations().begin(), clean.operations().end(), "READ IN.PCB"));
    for (int read = 1; read <= reads; ++read) {
      SCOPED_TRACE(std::to_string(count) + " lines, signal after read " + std::to_string(read));
      SimHost sim;
      sim.terminal = false;
      sim.AddFile("IN.PCB", text + tail);
      sim.SignalAfterOperations(NthOperation(clean.operations(), "READ IN.PCB", read), kHangUp);
      const int code = sim.RunArguments({"in.pcb"});
      EXPECT_TRUE(code == 128 + kHangUp || code == 0) << code;
      EXPECT_EQ(sim.open_handles(), 0);
      const std::string work = sim.FileText("Strip.$$$");
      EXPECT_EQ(text.compare(0, work.size(), work), 0);
      EXPECT_EQ(work.find("SAUCE"), std::string::npos);
    }
  }
}

TEST(SimulatedSignals, DuringTheFailurePauseFindTheLinesAlreadyOnDisk) {
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "with a terminal" : "without one");
    SimHost sim;
    sim.terminal = terminal;
    sim.AddFile("IN.PCB", Lines(30000));
    // The second block cannot be read: the lines of the first are done and wait in the buffer.
    sim.AddFault({.op = SimHost::Op::kRead, .name = "IN.PCB", .code = 57, .skip = 1});
    std::size_t on_disk_in_pause = 0;
    sim.on_idle = [&](const Screen& screen) {
      if (TextAt(screen, 12, 12, 16) == "Device i/o error") {
        on_disk_in_pause = std::max(on_disk_in_pause, sim.FileText("Strip.$$$").size());
      }
    };
    sim.SignalAtTick(1000 + 60, kInterrupt);
    // Without a terminal the report does not pause: the run ends with its code at once.
    EXPECT_EQ(sim.RunArguments({"in.pcb"}), terminal ? 128 + kInterrupt : 57);
    EXPECT_EQ(sim.open_handles(), 0);
    const std::string work = sim.FileText("Strip.$$$");
    EXPECT_GT(work.size(), 60u * 1024);
    if (terminal) {
      EXPECT_EQ(on_disk_in_pause, work.size());
    }
    EXPECT_LT(sim.Ticks(), 1000u + 10 * 18);  // the pause did not run out
  }
}

TEST(SimulatedSignals, CutAWaitShort) {
  SimHost sim;
  // The not-found exit waits about three seconds for its tones.
  sim.SignalAtTick(1010, kTerminate);
  EXPECT_EQ(sim.RunArguments({"missing.pcb"}), 128 + kTerminate);
  EXPECT_LE(sim.Ticks(), 1011u);
  EXPECT_FALSE(sim.Exists("Strip.$$$"));
}

}  // namespace
}  // namespace codewash
