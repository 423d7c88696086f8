/*
 * Checks how text windows are drawn, stacked and taken away by comparing the screen's cells with
 * expected text or with copies taken earlier. A window is given by its handle and the corners of
 * its interior; the frame lies one cell outside these, and the shadow falls two columns to the
 * right and one row down. The tests open windows on a patterned screen, then read cells back or
 * close the windows and expect an earlier picture again. The order of opening and closing matters,
 * because a window may cover parts of another one.
 */
#include "window/text_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "window/window_print.h"
#include "window/window_test_support.h"

namespace codewash {
namespace {

// The screen gets a pattern before each test, so a cell wrongly overwritten, moved or restored
// shows up; on a blank screen it could pass unnoticed.
class TextWindowsTest : public ::testing::Test {
 protected:
  TextWindowsTest() { PaintPattern(screen_); }
  // Must stay declared before windows_, which is built on it: members are constructed in the order
  // of their declaration.
  Screen screen_;
  TextWindows windows_{screen_};
};

TEST_F(TextWindowsTest, FramedWindowHasTitleAndShadow) {
  const Screen before = screen_;
  TextWindowParams params = WindowAt(1, 5, 10, 8, 30, 2);  // interior 4 x 21
  params.title = "Menu";
  OpenTextWindow(windows_, params);

  // Title " Menu " from column left-1+floor((21-4)/2) = 17.
  EXPECT_EQ(TextAt(screen_, 4, 9, 23),
            "\xC9" + std::string(7, '\xCD') + " Menu " + std::string(8, '\xCD') + "\xBB");
  EXPECT_EQ(TextAt(screen_, 6, 9, 23), "\xBA" + std::string(21, ' ') + "\xBA");
  EXPECT_EQ(TextAt(screen_, 9, 9, 23), "\xC8" + std::string(21, '\xCD') + "\xBC");
  // The blanks around the title belong to it and take its colour 14, while the frame and the
  // interior use 3.
  EXPECT_EQ(screen_.At(4, 17), (Cell{' ', 14, 1}));
  EXPECT_EQ(screen_.At(4, 18), (Cell{'M', 14, 1}));
  EXPECT_EQ(screen_.At(4, 9), (Cell{0xC9, 3, 1}));
  EXPECT_EQ(screen_.At(7, 20), (Cell{' ', 3, 1}));

  // Shadow: columns 32-33 on rows 5-9 and row 10 from column 11 to 33, characters kept.
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const bool in_box = row >= 4 && row <= 9 && column >= 9 && column <= 31;
      if (in_box) continue;
      // The shadow is the box (rows 4-9, columns 9-31) moved to rows 5-10 and columns 11-33, less
      // the part the box itself covers.
      const bool shadowed = (row >= 5 && row <= 9 && (column == 32 || column == 33)) ||
                            (row == 10 && column >= 11 && column <= 33);
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      const Cell& old = before.At(row, column);
      const Cell expected = shadowed ? Cell{old.ch, 8, 0} : old;
      EXPECT_EQ(screen_.At(row, column), expected);
    }
  }
  // Stops the test on a null pointer, since the next lines read through it.
  ASSERT_NE(windows_.Current(), nullptr);
  EXPECT_EQ(windows_.Current()->row, 1);
  EXPECT_EQ(windows_.Current()->column, 1);
}

TEST_F(TextWindowsTest, BordersAndTitles) {
  struct Case {
    int border;
    int right;  // the window starts at column 10, so the width is right - 9
    std::string title;
    std::string top_line;  // columns 9 to right+1
  };
  // The last two cases lie on either side of the limit. The title is cut to 15 characters, 17 with
  // its blanks. At right 26 the width is 17, so it fills the line; at right 27 the width is 18,
  // and 10-1+floor((18-15)/2) = 10 gives the same start with one line character left over.
  const Case cases[] = {
      {1, 22, "", "\xDA" + std::string(13, '\xC4') + "\xBF"},
      {7, 22, "", std::string(15, ' ')},
      {1, 22, "   ", "\xDA" + std::string(13, '\xC4') + "\xBF"},  // a blank title is none
      // Only 15 characters count; with length+2 >= width it starts at column left, cut.
      {1, 18, "A long title here", "\xDA A long t\xBF"},
      {1, 26, "A long title here", "\xDA A long title he \xBF"},
      {1, 27, "A long title here", "\xDA A long title he \xC4\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "border " << c.border << " title '" << c.title << "'");
    TextWindowParams params = WindowAt(1, 5, 10, 8, c.right, c.border);
    params.title = c.title;
    OpenTextWindow(windows_, params);
    // Columns 9 to right+1 are right-7 cells: 15 for right 22, 11 for right 18.
    EXPECT_EQ(TextAt(screen_, 4, 9, c.right - 7), c.top_line);
    CloseTextWindow(windows_, 1);
  }
}

TEST_F(TextWindowsTest, ShadowIsClippedAtTheScreenEdges) {
  const Screen before = screen_;
  OpenTextWindow(windows_, WindowAt(1, 20, 60, 23, 78));  // box to row 24, column 79
  // The side shadow would take columns 80 and 81, of which only column 80 exists.
  for (int row = 20; row <= 24; ++row) EXPECT_EQ(screen_.At(row, 80).fg, 8) << row;
  EXPECT_EQ(screen_.At(19, 80), before.At(19, 80));
  for (int column = 61; column <= 80; ++column) {
    EXPECT_EQ(screen_.At(25, column), (Cell{before.At(25, column).ch, 8, 0})) << column;
  }
  // The bottom shadow starts two columns in from the box's left edge, at 59+2 = 61, so column 60
  // keeps its cell.
  EXPECT_EQ(screen_.At(25, 60), before.At(25, 60));
  CloseTextWindow(windows_, 1);
  EXPECT_EQ(Snapshot(screen_), Snapshot(before));

  // Against both edges the shadow falls entirely off the screen.
  OpenTextWindow(windows_, WindowAt(1, 3, 2, 24, 79));
  EXPECT_TRUE(windows_.Current()->under_shadow.empty());
  EXPECT_EQ(RowText(screen_, 1), RowText(before, 1));
  CloseTextWindow(windows_, 1);
  EXPECT_EQ(Snapshot(screen_), Snapshot(before));
}

TEST_F(TextWindowsTest, ClosingRestoresExactlyTheCoveredCells) {
  const auto original = Snapshot(screen_);
  OpenTextWindow(windows_, WindowAt(1, 5, 5, 15, 40));
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "first window");
  // Taken after printing, so closing the windows above must bring back the text too, not just the
  // frame and shadow.
  const auto with_first = Snapshot(screen_);

  OpenTextWindow(windows_, WindowAt(2, 10, 30, 20, 70, 2));  // over window 1 and its shadow
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "second window");
  const auto with_both = Snapshot(screen_);
  OpenTextWindow(windows_, WindowAt(3, 3, 35, 8, 60));
  CloseTextWindow(windows_, 3);
  EXPECT_EQ(Snapshot(screen_), with_both);

  // Window 1 casts its shadow again once window 2 is gone.
  CloseTextWindow(windows_, 2);
  EXPECT_EQ(Snapshot(screen_), with_first);
  // Closing the current window makes the one still open current again.
  EXPECT_EQ(windows_.Current(), windows_.Find(1));
  CloseTextWindow(windows_, 1);
  EXPECT_EQ(Snapshot(screen_), original);
  EXPECT_EQ(windows_.Current(), nullptr);

  CloseTextWindow(windows_, 1);  // a free handle is ignored
  EXPECT_EQ(Snapshot(screen_), original);
}

TEST_F(TextWindowsTest, ClosingAWindowBelowKeepsTheOnesAbove) {
  const auto original = Snapshot(screen_);
  OpenTextWindow(windows_, WindowAt(1, 5, 5, 15, 40));
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "below");
  OpenTextWindow(windows_, WindowAt(2, 10, 30, 20, 70, 2));
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "above");
  const auto with_both = Snapshot(screen_);

  // Window 1 is not on top here, so simply putting back all it had covered would wipe out the part
  // of window 2 that overlaps it.
  CloseTextWindow(windows_, 1);
  EXPECT_EQ(windows_.Current(), windows_.Find(2));
  EXPECT_EQ(windows_.Find(1), nullptr);
  // Window 2 and its shadow stay as they were; window 1's cells outside it are given back.
  const auto now = Snapshot(screen_);
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      // Box and shadow of window 2 as one rectangle. The shadow leaves out two corners of it (row
      // 9, columns 72-73 and row 22, columns 29-30), but window 1 never reached those, so both
      // snapshots agree there.
      const bool window_two = row >= 9 && row <= 22 && column >= 29 && column <= 73;
      // Snapshots hold the cells row by row from index 0: row 9, column 29 is 8*80+28 = 668.
      const std::size_t i = static_cast<std::size_t>((row - 1) * Screen::kColumns + column - 1);
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      EXPECT_EQ(now[i], window_two ? with_both[i] : original[i]);
    }
  }
  CloseTextWindow(windows_, 2);
  EXPECT_EQ(Snapshot(screen_), original);
}

TEST_F(TextWindowsTest, ReopeningAHandleAndClosingAllRestoreTheScreen) {
  const auto original = Snapshot(screen_);
  OpenTextWindow(windows_, WindowAt(4, 4, 2, 21, 78));
  OpenTextWindow(windows_, WindowAt(5, 12, 25, 15, 55));
  OpenTextWindow(windows_, WindowAt(5, 6, 10, 9, 30));  // closes the first window 5
  OpenTextWindow(windows_, WindowAt(10, 14, 40, 22, 76, 2));
  // Handle 0 closes all open windows. Windows 5 and 10 both lie over window 4, so the result is
  // right only if no cell of theirs is left in what window 4 gives back.
  CloseTextWindow(windows_, 0);
  EXPECT_EQ(Snapshot(screen_), original);
  EXPECT_EQ(windows_.Current(), nullptr);
  for (int handle = 1; handle <= TextWindows::kHandles; ++handle) {
    EXPECT_EQ(windows_.Find(handle), nullptr);
  }
}

TEST_F(TextWindowsTest, InvalidWindowDrawsNothing) {
  const auto original = Snapshot(screen_);
  // Each case breaks just one rule, so no other check can hide a missing one: interior rows 3-24,
  // interior columns 2-79, handles 1-10.
  const TextWindowParams cases[] = {
      WindowAt(1, 2, 5, 10, 40),   // top above row 3
      WindowAt(1, 5, 1, 10, 40),   // left of column 2
      WindowAt(1, 5, 5, 25, 40),   // bottom past row 24
      WindowAt(1, 5, 5, 10, 80),   // right past column 79
      WindowAt(1, 10, 5, 2, 40),   // ordered, the top is row 2
      WindowAt(0, 5, 5, 10, 40),   // no such handle
      WindowAt(11, 5, 5, 10, 40),  // no such handle
  };
  for (const TextWindowParams& params : cases) {
    SCOPED_TRACE(testing::Message() << "handle " << params.handle << " " << params.top << ","
                                    << params.left << "," << params.bottom << "," << params.right);
    OpenTextWindow(windows_, params);
    EXPECT_EQ(windows_.Current(), nullptr);
    EXPECT_EQ(Snapshot(screen_), original);
  }
}

TEST_F(TextWindowsTest, CornersAreOrdered) {
  // The corners come as bottom right, then top left. Ordered, they are rows 5-10 and columns 5-40,
  // so the width is 40-5+1 = 36, the height 6, and the frame runs from (4,4) to (11,41).
  OpenTextWindow(windows_, WindowAt(1, 10, 40, 5, 5));
  ASSERT_NE(windows_.Current(), nullptr);
  EXPECT_EQ(windows_.Current()->width, 36);
  EXPECT_EQ(windows_.Current()->height, 6);
  EXPECT_EQ(screen_.At(4, 4).ch, 0xDA);
  EXPECT_EQ(screen_.At(11, 41).ch, 0xD9);
}

// Callers need not check for an open window first: drawing, colour, cursor and close calls must
// all cope with having no current one.
TEST_F(TextWindowsTest, WithoutAWindowNothingHappens) {
  const auto original = Snapshot(screen_);
  InitMenuBar(windows_);
  SetTextWindowColor(windows_, 15, 4);
  SetTextWindowCursor(windows_, 1, 1);
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "text");
  PrintInTextWindow(windows_, WindowPrint::kCentred, "text");
  DrawTextWindowLine(windows_, 1);
  CloseTextWindow(windows_, 0);
  CloseTextWindow(windows_, 3);
  EXPECT_EQ(Snapshot(screen_), original);
}

TEST_F(TextWindowsTest, InitFreesEverySlotAndDrawsNothing) {
  OpenTextWindow(windows_, WindowAt(1, 5, 5, 15, 40));
  OpenTextWindow(windows_, WindowAt(2, 10, 30, 20, 70));
  const auto shown = Snapshot(screen_);
  // The windows are dropped, not closed: their slots become free while their cells stay on the
  // screen, so what they covered does not come back.
  InitTextWindows(windows_);
  EXPECT_EQ(windows_.Current(), nullptr);
  EXPECT_EQ(windows_.Find(1), nullptr);
  EXPECT_EQ(windows_.Find(2), nullptr);
  EXPECT_EQ(Snapshot(screen_), shown);
}

}  // namespace
}  // namespace codewash
