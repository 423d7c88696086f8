// What the strip run shows: its window, the echoed lines and the completion window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// The screen as it stands when the run waits with "Done!" shown.
Screen ScreenAtDone(SimHost& sim, const std::vector<std::string>& arguments) {
  sim.CaptureScreenWhen([](const Screen& screen) { return TextAt(screen, 13, 38, 5) == "Done!"; });
  EXPECT_EQ(sim.RunArguments(arguments), 0);
  EXPECT_TRUE(sim.captured());
  return sim.captured().value_or(Screen());
}

TEST(StripScreen, FrameTextsEchoAndDoneWindow) {
  SimHost sim;
  sim.AddFile("IN.PCB", "first line\r\n" + std::string(100, 'L') + "\r\nlast line\r\n");
  const Screen screen = ScreenAtDone(sim, {"in.pcb"});
  // The frame of the strip window, with the name on top and the files at the bottom.
  EXPECT_EQ(screen.At(3, 1).ch, 0xDA);
  EXPECT_EQ(screen.At(3, 79).ch, 0xBF);
  EXPECT_EQ(screen.At(22, 1).ch, 0xC0);
  EXPECT_EQ(TextAt(screen, 3, 32, 15), " Codewash v1.0 ");
  EXPECT_EQ(screen.At(3, 33).fg, 15);
  EXPECT_EQ(screen.At(3, 33).bg, 4);
  EXPECT_EQ(TextAt(screen, 22, 30, 21), " IN.PCB -> Strip.$$$ ");
  EXPECT_EQ(screen.At(22, 31).fg, 15);
  EXPECT_EQ(screen.At(22, 31).bg, 1);
  // The latest lines stand above an empty last row, in yellow; a long one is cut at 77.
  EXPECT_EQ(TextAt(screen, 21, 2, 77), std::string(77, ' '));
  EXPECT_EQ(TextAt(screen, 20, 2, 9), "last line");
  EXPECT_EQ(screen.At(20, 2).fg, 14);
  EXPECT_EQ(TextAt(screen, 19, 2, 77), std::string(77, 'L'));
  EXPECT_EQ(screen.At(19, 79).ch, 0xB3);
  EXPECT_EQ(TextAt(screen, 18, 2, 10), "first line");
  // The completion window over it.
  EXPECT_EQ(screen.At(11, 24).ch, 0xDA);
  EXPECT_EQ(screen.At(16, 56).ch, 0xD9);
  EXPECT_EQ(screen.At(13, 38).fg, 15);
  EXPECT_EQ(screen.At(11, 24).fg, 4);
  // The whole long line went to the file.
  EXPECT_EQ(sim.FileText("Strip.$$$"),
            "first line\r\n" + std::string(100, 'L') + "\r\nlast line\r\n");
}

TEST(StripScreen, UpcaseWithLocaseEchoesCapitals) {
  SimHost sim;
  sim.AddFile("IN.PCB", "MiXeD\r\n");
  const Screen screen = ScreenAtDone(sim, {"in.pcb;UPCASE;LOCASE"});
  EXPECT_EQ(TextAt(screen, 20, 2, 5), "MIXED");
  EXPECT_EQ(sim.FileText("Strip.$$$"), "mixed\r\n");
}

TEST(StripScreen, EndsOnAClearedScreenAfterClosingBothWindows) {
  SimHost sim;
  sim.AddFile("IN.PCB", "x\r\n");
  std::uint32_t done_at = 0;
  sim.on_idle = [&](const Screen& screen) {
    if (!done_at && TextAt(screen, 13, 38, 5) == "Done!") done_at = sim.Ticks();
  };
  EXPECT_EQ(sim.RunArguments({"in.pcb"}), 0);
  EXPECT_EQ(sim.Ticks() - done_at, 12u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(sim.RowText(row), std::string(80, ' '));
  EXPECT_EQ(sim.CellAt(1, 1).fg, 15);
  EXPECT_EQ(sim.CellAt(1, 1).bg, 0);
}

// Echoed lines are painted only for a frame; every screen a person can see must still be
// the one that line-by-line echo gives, whatever the frame rate.
TEST(StripScreen, TheDoneWindowAndAFailureReportShowTheSameScreenAtAnyFrameRate) {
  std::string lines;
  for (int n = 1; n <= 45; ++n) lines += "line " + std::to_string(n) + " @X1Fcoloured\r\n";
  for (const std::string& ending : {std::string(), std::string("bad @POS:1@ here\r\n")}) {
    SCOPED_TRACE(ending.empty() ? "done" : "failure");
    std::optional<std::vector<Cell>> first;
    for (int frame_every : {1, 4, 17, 1000000}) {
      SCOPED_TRACE(frame_every);
      SimHost sim;
      sim.frame_every = frame_every;
      sim.AddFile("IN.PCB", lines + ending);
      sim.CaptureScreenWhen([](const Screen& screen) {
        return TextAt(screen, 13, 38, 5) == "Done!" || TextAt(screen, 12, 12, 5) == "Misc ";
      });
      EXPECT_EQ(sim.RunArguments({"in.pcb"}), ending.empty() ? 0 : 5);
      ASSERT_TRUE(sim.captured());
      const std::vector<Cell> cells = Snapshot(*sim.captured());
      EXPECT_EQ(TextAt(*sim.captured(), 20, 2, 18), "line 45 coloured  ");
      if (!first) first = cells;
      EXPECT_EQ(cells, *first);
    }
  }
}

// Between frames nothing is painted; at a frame the window shows every line so far.
TEST(StripScreen, EveryFrameShowsTheLatestLine) {
  SimHost sim;
  sim.frame_every = 3;
  std::string lines;
  for (int n = 1; n <= 30; ++n) lines += "row " + std::to_string(n) + "\r\n";
  sim.AddFile("IN.PCB", lines);
  int frames = 0;
  int last_seen = 0;
  sim.on_present = [&](const Screen& screen) {
    const std::string latest = TextAt(screen, 20, 2, 6);
    if (latest.rfind("row ", 0) != 0) return;
    ++frames;
    // Lines come in order, each frame shows the line above the newest one, and the last
    // row stays empty.
    const int shown = std::stoi(latest.substr(4));
    EXPECT_GE(shown, last_seen);
    if (shown > 1) {
      EXPECT_EQ(TextAt(screen, 19, 2, 6),
                "row " + std::to_string(shown - 1) + (shown - 1 < 10 ? " " : ""));
    }
    EXPECT_EQ(TextAt(screen, 21, 2, 6), "      ");
    last_seen = shown;
  };
  EXPECT_EQ(sim.RunArguments({"in.pcb"}), 0);
  EXPECT_GE(frames, 10);
  EXPECT_EQ(last_seen, 30);
}

}  // namespace
}  // namespace codewash
