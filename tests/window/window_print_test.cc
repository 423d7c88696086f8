/*
 * Checks where printed text lands in a window, how it is cut and where the print position goes
 * afterwards. Each test opens a window, may set colours and cursor, prints, and then reads the
 * screen's cells and the current window's row and column. Rows and columns of the print position
 * count from 1 inside the frame, so 0 means the top or left frame line. Printing starts where the
 * previous call stopped, which makes the order of calls part of what is tested.
 */
#include "window/window_print.h"

#include <gtest/gtest.h>

#include <string>

#include "window/text_windows.h"
#include "window/window_test_support.h"

namespace codewash {
namespace {

class WindowPrintTest : public ::testing::Test {
 protected:
  WindowPrintTest() { screen_.Clear(); }
  Screen screen_;
  TextWindows windows_{screen_};
};

TEST_F(WindowPrintTest, ModeFourCentresWithHalvesRoundedToEven) {
  struct Case {
    int width;
    std::string text;
    int column;  // interior column of the first character: ceil(width/2) - length/2
  };
  const Case cases[] = {
      {77, " Codewash v1.0 ", 31},  // 39 - 7.5, rounded to 8
      {31, "Done!", 14},            // 16 - 2.5, rounded to 2
      {21, "a", 11},                // 11 - 0.5, rounded to 0
      {21, "abc", 9},               // 11 - 1.5, rounded to 2
      {20, "ab", 9},
      {20, "abcde", 8},    // 10 - 2.5, rounded to 2
      {20, "abcdefg", 6},  // 10 - 3.5, rounded to 4
      {8, "abcdefg", 0},   // the rule puts the first character on the frame column
      {5, "abcdefgh", 1},  // width or more: cut to width, from column 1
      {5, "abcde", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " '" << c.text << "'");
    // Gives the interior exactly the width of the case: width 77 runs from column 2 to 78.
    const int left = 2, right = left + c.width - 1;
    OpenTextWindow(windows_, WindowAt(1, 5, left, 10, right));
    // The column 3 set here must have no effect on centred text; only the row counts.
    SetTextWindowCursor(windows_, 2, 3);
    PrintInTextWindow(windows_, WindowPrint::kCentred, c.text);

    // Index 0 is the left frame character, so an interior column is also an index into this
    // string. That lets column 0 overwrite the frame, as the case of width 8 expects: 4 - 3.5,
    // rounded to 4, is 0.
    std::string expected = "\xB3" + std::string(c.width, ' ') + "\xB3";
    expected.replace(c.column, std::min<std::size_t>(c.text.size(), c.width), c.text, 0,
                     std::min<std::size_t>(c.text.size(), c.width));
    EXPECT_EQ(TextAt(screen_, 6, left - 1, c.width + 2), expected);
    EXPECT_EQ(screen_.At(6, left - 1 + c.column),
              (Cell{static_cast<std::uint8_t>(c.text[0]), 10, 2}));
    EXPECT_EQ(windows_.Current()->row, 3);
    EXPECT_EQ(windows_.Current()->column, 1);
    CloseTextWindow(windows_, 1);
  }
}

TEST_F(WindowPrintTest, ModeOneCutsAtTheRightAndMovesToTheNextRow) {
  OpenTextWindow(windows_, WindowAt(1, 5, 10, 8, 19));  // width 10
  SetTextWindowColor(windows_, 14, 4);
  SetTextWindowCursor(windows_, 1, 5);
  // From column 5 of 10 only six characters fit; "ghij" is dropped, not carried to the next row.
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "abcdefghij");
  EXPECT_EQ(TextAt(screen_, 5, 9, 12), "\xB3    abcdef\xB3");
  EXPECT_EQ(screen_.At(5, 15), (Cell{'b', 14, 4}));
  // Interior column 3 lies before the text and keeps the window's colours: cells skipped by the
  // cursor are not painted.
  EXPECT_EQ(screen_.At(5, 12), (Cell{' ', 3, 1}));
  EXPECT_EQ(windows_.Current()->row, 2);
  EXPECT_EQ(windows_.Current()->column, 1);
  PrintInTextWindow(windows_, WindowPrint::kNextRow,
                    "\x1B[2J\x07");  // control codes are stored as bytes
  EXPECT_EQ(TextAt(screen_, 6, 10, 5), "\x1B[2J\x07");
}

TEST_F(WindowPrintTest, ModeMinusOneStaysOnTheRow) {
  OpenTextWindow(windows_, WindowAt(1, 5, 10, 8, 19));  // width 10
  PrintInTextWindow(windows_, WindowPrint::kSameRow, "abc");
  EXPECT_EQ(windows_.Current()->column, 4);
  // Column 4 leaves room for seven of these ten characters, which puts the position at 4+7 = 11,
  // just past the width.
  PrintInTextWindow(windows_, WindowPrint::kSameRow, "defghijklm");
  EXPECT_EQ(TextAt(screen_, 5, 10, 10), "abcdefghij");
  EXPECT_EQ(windows_.Current()->row, 1);
  EXPECT_EQ(windows_.Current()->column, 11);                  // at most width+1
  PrintInTextWindow(windows_, WindowPrint::kSameRow, "xyz");  // nothing fits
  EXPECT_EQ(screen_.At(5, 20).ch, 0xB3);
  EXPECT_EQ(windows_.Current()->column, 11);
}

TEST_F(WindowPrintTest, PrintingPastTheLastRowScrollsTheInterior) {
  OpenTextWindow(windows_, WindowAt(1, 5, 10, 7, 19));  // 3 rows
  const std::string frame_top = TextAt(screen_, 4, 9, 12);
  const std::string frame_bottom = TextAt(screen_, 8, 9, 12);
  // The scroll comes right after a line is printed on the last row, not before the next one.
  // "three" on row 3 pushes "one" out, "four" then pushes "two" out, and row 3 is left blank.
  for (const char* line : {"one", "two", "three", "four"})
    PrintInTextWindow(windows_, WindowPrint::kNextRow, line);
  EXPECT_EQ(TextAt(screen_, 5, 9, 12), "\xB3three     \xB3");
  // The literal is split because "f" is a hexadecimal digit and would otherwise be read as part of
  // the \xB3 escape.
  EXPECT_EQ(TextAt(screen_, 6, 9, 12),
            "\xB3"
            "four      \xB3");
  EXPECT_EQ(TextAt(screen_, 7, 9, 12), "\xB3          \xB3");
  EXPECT_EQ(screen_.At(7, 12), (Cell{' ', 3, 1}));  // blank on the window colours
  // Scrolled cells take their print colours along, unlike the new blank row.
  EXPECT_EQ(screen_.At(5, 10), (Cell{'t', 10, 2}));
  EXPECT_EQ(TextAt(screen_, 4, 9, 12), frame_top);
  EXPECT_EQ(TextAt(screen_, 8, 9, 12), frame_bottom);
  EXPECT_EQ(windows_.Current()->row, 3);
}

TEST_F(WindowPrintTest, EchoingALineCostsTheLineNotTheWindow) {
  OpenTextWindow(windows_, WindowAt(4, 4, 2, 21, 78));
  // Starts on the last of the 18 rows, so that the print has to scroll.
  SetTextWindowCursor(windows_, 18, 1);
  const auto before = screen_.Version();
  // The limit is 12+154 = 166, against 18*77 = 1386 cells in the interior.
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "a short line");
  // The line's cells and one blank row; copying the interior would touch 18 rows.
  EXPECT_LE(screen_.Version() - before, 12u + 2 * 77u);
}

TEST_F(WindowPrintTest, StripWindowHeadersLeaveThePrintPositionOnTheLastRow) {
  OpenTextWindow(windows_, WindowAt(4, 4, 2, 21, 78));
  SetTextWindowColor(windows_, 15, 4);
  // Row 0 is the top frame line, so this header replaces part of the frame.
  SetTextWindowCursor(windows_, 0, 1);
  PrintInTextWindow(windows_, WindowPrint::kCentred, " Codewash v1.0 ");
  SetTextWindowColor(windows_, 15, 1);
  SetTextWindowCursor(windows_, 19, 1);
  PrintInTextWindow(windows_, WindowPrint::kCentred, " Stripping ");
  // Row 19 lies below the 18 interior rows: the header goes on the bottom frame line, the
  // interior scrolls once and the print position stays on row 18.
  EXPECT_EQ(TextAt(screen_, 3, 32, 15), " Codewash v1.0 ");
  EXPECT_EQ(screen_.At(3, 32), (Cell{' ', 15, 4}));
  // The header's colours end with its text; the frame cell beside it is untouched.
  EXPECT_EQ(screen_.At(3, 31), (Cell{0xC4, 3, 1}));
  EXPECT_EQ(TextAt(screen_, 22, 34, 11), " Stripping ");  // 2-1+39-6 = 34
  EXPECT_EQ(screen_.At(22, 35), (Cell{'S', 15, 1}));
  EXPECT_EQ(windows_.Current()->row, 18);
  EXPECT_EQ(windows_.Current()->column, 1);

  SetTextWindowColor(windows_, 14, 0);
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "first");
  PrintInTextWindow(windows_, WindowPrint::kNextRow, "second");
  // Both lines were printed on row 18 and each scrolled at once, so they end on interior rows 16
  // and 17, which are screen rows 19 and 20.
  EXPECT_EQ(TextAt(screen_, 19, 2, 5), "first");
  EXPECT_EQ(TextAt(screen_, 20, 2, 6), "second");
  EXPECT_EQ(TextAt(screen_, 21, 1, 79), "\xB3" + std::string(77, ' ') + "\xB3");
  EXPECT_EQ(TextAt(screen_, 22, 34, 11), " Stripping ");
  EXPECT_EQ(windows_.Current()->row, 18);
}

TEST_F(WindowPrintTest, PrintingNeverReachesPastTheFrame) {
  OpenTextWindow(windows_, WindowAt(1, 5, 10, 8, 19));
  // Copied after opening, so the window's shadow is part of what must not change.
  const Screen opened = screen_;
  // Positions above, below, left and right of the window, and one on the frame's corner. The 40
  // characters printed at each are far more than the 12 columns of the box, so text that is not
  // cut would run out of it.
  const struct { int row, column; } positions[] = {{-5, 1}, {100, 1}, {1, -30}, {1, 50}, {0, 0}};
  for (const auto& p : positions) {
    SetTextWindowCursor(windows_, p.row, p.column);
    PrintInTextWindow(windows_, WindowPrint::kSameRow, std::string(40, '#'));
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const bool in_box = row >= 4 && row <= 9 && column >= 9 && column <= 20;
      if (in_box) continue;
      EXPECT_EQ(screen_.At(row, column), opened.At(row, column)) << row << "," << column;
      EXPECT_EQ(screen_.At(row, column), opened.At(row, column)) << row << "," << column;
    }
  }
  // Interior columns 0 to 10 take eleven characters, and the right corner stays.
  EXPECT_EQ(TextAt(screen_, 4, 9, 12), std::string(11, '#') + "\xBF");  // row 0 from column 0
}

TEST(DrawTextWindowLine, JoinsTheFrameWithTees) {
  struct Case {
    int border;
    std::string line;
  };
  const Case cases[] = {
      {1, "\xC3" + std::string(10, '\xC4') + "\xB4"},
      {2, "\xCC" + std::string(10, '\xCD') + "\xB9"},
      {3, std::string(12, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    Screen screen;
    TextWindows windows(screen);
    OpenTextWindow(windows, WindowAt(1, 5, 10, 8, 19, c.border));
    // Colours unlike the frame's, to show that the line ignores them and is drawn in the window's
    // own 3 on 1.
    SetTextWindowColor(windows, 15, 4);
    DrawTextWindowLine(windows, 2);
    EXPECT_EQ(TextAt(screen, 6, 9, 12), c.line);
    EXPECT_EQ(screen.At(6, 9), (Cell{static_cast<std::uint8_t>(c.line[0]), 3, 1}));
    // Drawing a line on row 2 does not move the print position.
    EXPECT_EQ(windows.Current()->row, 1);
  }
}

}  // namespace
}  // namespace codewash
