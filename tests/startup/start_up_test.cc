// Start-up: the environment check, the start-up screen and its text helpers.
#include "startup/start_up.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// Checks month lookup, centring and the start of a run. The first two tests call the text helpers
// directly. The others give a SimHost an input file and the machine's settings, run the arguments
// through it, and then read back the screen, tones and files it kept.
TEST(MonthName, ForEachDateForm) {
  struct Case {
    const char* date;
    const char* month;
  };
  for (const Case& c : {Case{"09-05-1994", "September"}, Case{"12-21-1994", "December"},
                        Case{"01-01-2026", "January"}, Case{"00-05-1994", "?MonthName?"},
                        Case{"13-05-1994", "?MonthName?"}, Case{"9-05-1994", "?MonthName?"},
                        Case{"09-05-94", "?MonthName?"}, Case{"", "?MonthName?"}}) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(MonthName(c.date), c.month);
  }
}

// Outer blanks and TABs go first, then the text is padded to 80. An odd spare column goes to the
// right: "abc" leaves 77, split 38 and 39. Text over 80 is trimmed but not cut.
TEST(CenterText, PadsToEightyColumns) {
  EXPECT_EQ(CenterText(""), std::string(80, ' '));
  EXPECT_EQ(CenterText("  ab \t"), std::string(39, ' ') + "ab" + std::string(39, ' '));
  EXPECT_EQ(CenterText("abc"), std::string(38, ' ') + "abc" + std::string(39, ' '));
  EXPECT_EQ(CenterText(std::string(79, 'x')), std::string(79, 'x') + " ");
  EXPECT_EQ(CenterText(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(CenterText(" " + std::string(81, 'x')), std::string(81, 'x'));
}

// A refused run still exits with 0, so the message, the tone and the absent work file are what
// tell it from a good one.
TEST(StartUp, RefusesToRunWithoutFileSharing) {
  SimHost sim;
  sim.share_loaded = false;
  sim.netware_loaded = false;
  sim.AddFile("IN.PCB", "text\r\n");
  EXPECT_EQ(sim.RunArguments({"in.pcb"}), 0);
  EXPECT_EQ(sim.RowText(1).substr(0, 66),
            "DOS Share / Novell not detected.  See Bramble.doc for information.");
  EXPECT_EQ(sim.RowText(3), std::string(80, ' '));  // no window, no background
  // Stops here when the count is wrong, since the next lines index the first tone.
  ASSERT_EQ(sim.tones().size(), 1u);
  EXPECT_EQ(sim.tones()[0].hz, 1000);
  EXPECT_EQ(sim.tones()[0].ticks, 1);
  EXPECT_FALSE(sim.Exists("Strip.$$$"));
  EXPECT_EQ(sim.operations(), std::vector<std::string>{});
}

TEST(StartUp, EitherFileSharingOrNetWareLetsItRun) {
  for (bool share : {true, false}) {
    SCOPED_TRACE(share);
    SimHost sim;
    sim.share_loaded = share;
    // Exactly one of the two is loaded in each pass, so neither can hide a failure to detect the
    // other.
    sim.netware_loaded = !share;
    sim.AddFile("IN.PCB", "text\r\n");
    EXPECT_EQ(sim.RunArguments({"in.pcb"}), 0);
    EXPECT_EQ(sim.FileText("Strip.$$$"), "text\r\n");
  }
}

TEST(StartUp, PaintsTheTitleRowAndTheShadedBackground) {
  SimHost sim;
  sim.date = "09-05-1994";
  // The run clears the screen at its end, so look at it while the strip run waits.
  sim.AddFile("IN.PCB", "");
  sim.CaptureScreenWhen([](const Screen&) { return true; });
  EXPECT_EQ(sim.RunArguments({"in.pcb"}), 0);
  // Must hold before the dereference below, as no screen may have been captured.
  ASSERT_TRUE(sim.captured());
  const Screen& painted = *sim.captured();
  // The columns add up as 11 + 13 + 20 + 18 + 18 = 80, which puts the title at column 12 and the
  // date at column 45, where the colours are checked below.
  EXPECT_EQ(RowText(painted, 1), std::string(11, ' ') + "Codewash v1.0" + std::string(20, ' ') +
                                     "September 05, 1994" + std::string(18, ' '));
  EXPECT_EQ(painted.At(1, 1).bg, 1);
  EXPECT_EQ(painted.At(1, 12).fg, 15);
  EXPECT_EQ(painted.At(1, 45).fg, 14);
  EXPECT_EQ(painted.At(1, 45).bg, 1);
  EXPECT_EQ(painted.At(1, 80).bg, 1);
  for (int row : {2, 24}) {
    for (int column : {1, 80}) {
      // Row and column in one number: 280 is row 2, column 80.
      SCOPED_TRACE(row * 100 + column);
      EXPECT_EQ(painted.At(row, column), (Cell{177, 1, 4}));
    }
  }
  EXPECT_EQ(painted.At(25, 1), (Cell{' ', 0, 0}));
  EXPECT_EQ(painted.At(25, 80), (Cell{' ', 0, 0}));
  EXPECT_FALSE(painted.CursorVisible());
}

}  // namespace
}  // namespace codewash
