/*
 * Checks the text screen in two ways: a few scenes with known letters, and a long random run
 * against a plain array of cells. The scenes pin down how printing wraps and how a scrolled region
 * leaves its surroundings alone. In the random run each step applies one operation to both screens
 * with the same arguments, then compares all 25 by 80 cells. Rows and columns count from 1
 * throughout. The model is slow but simple, so a difference points at the ring or the cursor
 * handling of the real screen.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "support/screen_text.h"

namespace codewash {
namespace {

TEST(Screen, PrintWrapsAndScrollsAtTheBottom) {
  Screen screen;
  screen.Clear();
  // Two cells are left on the last row, so "ab" fills them and "c" forces a wrap, which scrolls.
  // The line end scrolls once more, which puts "ab" on row 23 and "c" on row 24 with the cursor
  // back at 25, 1.
  screen.Locate(25, 79);
  screen.Print("abc", true);
  EXPECT_EQ(TextAt(screen, 23, 79, 2), "ab");
  EXPECT_EQ(TextAt(screen, 24, 1, 1), "c");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(Screen, RegionScrollKeepsCellsOutsideAndRotatesInside) {
  Screen screen;
  screen.Clear();
  for (int row = 1; row <= 25; ++row) {
    screen.Locate(row, 1);
    // Filling all 80 columns without a line end must not wrap yet, or row 25 would scroll the
    // letters away from their rows.
    screen.Print(std::string(80, static_cast<char>('A' + row - 1)), false);
  }
  // Five scrolls move row 9, the letter I, up to row 4 and row 21, the letter U, up to row 16.
  // Rows 17 to 21 become dots, while columns 1, 79 and 80 keep the letters of their own rows.
  for (int i = 0; i < 5; ++i) screen.ScrollUp(4, 2, 21, 78, Cell{'.', 1, 0});
  EXPECT_EQ(TextAt(screen, 4, 1, 3), "DII");
  EXPECT_EQ(TextAt(screen, 16, 77, 4), "UUPP");
  EXPECT_EQ(TextAt(screen, 17, 1, 3), "Q..");
  EXPECT_EQ(TextAt(screen, 21, 78, 2), ".U");
  // A scroll of another region writes the ring back first.
  screen.ScrollUp(1, 1, 25, 80, Cell{' ', 7, 0});
  EXPECT_EQ(TextAt(screen, 3, 1, 3), "DII");
  EXPECT_EQ(TextAt(screen, 25, 1, 3), "   ");
}

// The obvious screen: a plain array of rows, every operation done cell by cell.
class ModelScreen {
 public:
  ModelScreen() {
    // The first comparison comes after a single step, so a new Screen must start with the same
    // default cells.
    for (auto& row : cells_) row.fill(Cell{});
  }
  Cell& At(int row, int column) { return cells_[row - 1][column - 1]; }
  void Fill(int row, int column, int count, Cell cell) {
    for (int c = column; c < column + count; ++c) At(row, c) = cell;
  }
  void ScrollUp(int top, int left, int bottom, int right, Cell blank) {
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, Screen::kRows);
    right = std::min(right, Screen::kColumns);
    if (top > bottom || left > right) return;
    // Going from the top down, each row is read before it is overwritten. A region of one row
    // skips this loop and is only blanked.
    for (int row = top; row < bottom; ++row) {
      for (int column = left; column <= right; ++column) At(row, column) = At(row + 1, column);
    }
    Fill(bottom, left, right - left + 1, blank);
  }
  void Clear(Cell blank) {
    for (auto& row : cells_) row.fill(blank);
    row_ = column_ = 1;
  }
  void Locate(int row, int column) {
    row_ = row;
    column_ = column;
  }
  void Print(const std::string& text, Cell pen, bool line_end) {
    for (char ch : text) {
      // The wrap waits for the next character: after column 80 is written the column stands at 81,
      // and that is also what the cursor reports.
      if (column_ > Screen::kColumns) NextLine(pen);
      pen.ch = static_cast<std::uint8_t>(ch);
      At(row_, column_++) = pen;
    }
    if (line_end) NextLine(pen);
  }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void NextLine(Cell pen) {
    column_ = 1;
    if (row_ < Screen::kRows) {
      ++row_;
    } else {
      // The new bottom row is blank but takes the colours of the pen, not the default ones.
      pen.ch = ' ';
      ScrollUp(1, 1, Screen::kRows, Screen::kColumns, pen);
    }
  }
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells_;
  int row_ = 1, column_ = 1;
};

TEST(Screen, RandomWritesFillsAndScrollsMatchAPlainArray) {
  // Regions like the program's windows, scrolled many times in a row, and now and then
  // one at random, so the ring turns, is written back and starts again elsewhere.
  struct Box {
    int top, left, bottom, right;
  };
  // The last two test the edges: a region of a single row, and one that reaches past the screen
  // and has to be cut down to it.
  const Box kWindows[] = {{1, 1, 25, 80}, {4, 2, 21, 78},   {14, 12, 19, 68},
                          {2, 1, 24, 80}, {10, 40, 10, 80}, {0, -3, 30, 90}};
  // The fixed seed lets a failing step be reproduced by running the same build again.
  std::mt19937 random(20261223);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto any_cell = [&] {
    return Cell{static_cast<std::uint8_t>(33 + below(90)), static_cast<std::uint8_t>(below(16)),
                static_cast<std::uint8_t>(below(8))};
  };
  Screen screen;
  ModelScreen model;
  Box scrolled = kWindows[1];
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const int row = 1 + below(Screen::kRows);
    const int column = 1 + below(Screen::kColumns);
    // Writes and fills stay within the row, since the model's At checks no bounds. At column 80
    // there is room for 1 cell, at column 1 for 80.
    const int room = Screen::kColumns - column + 1;
    switch (below(8)) {
      case 0:
      case 1: {
        const int count = 1 + below(room);
        const Cell cell = any_cell();
        screen.Fill(row, column, count, cell);
        model.Fill(row, column, count, cell);
        break;
      }
      case 2:
      case 3: {
        std::string text;
        for (int n = 1 + below(room); n > 0; --n)
          text.push_back(static_cast<char>('a' + below(26)));
        const Cell pen = any_cell();
        screen.Write(row, column, text, pen.fg, pen.bg);
        for (std::size_t i = 0; i < text.size(); ++i) {
          model.At(row, column + static_cast<int>(i)) =
              Cell{static_cast<std::uint8_t>(text[i]), pen.fg, pen.bg};
        }
        break;
      }
      case 4:
      case 5: {
        if (below(10) == 0) {
          scrolled = kWindows[below(std::size(kWindows))];
        } else if (below(20) == 0) {
          const int top = 1 + below(Screen::kRows);
          const int left = 1 + below(Screen::kColumns);
          // The bottom may come out as high as 49 and the right edge as high as 159, so clipping
          // is tested here too.
          scrolled = {top, left, top + below(Screen::kRows), left + below(Screen::kColumns)};
        }
        const Cell blank = any_cell();
        screen.ScrollUp(scrolled.top, scrolled.left, scrolled.bottom, scrolled.right, blank);
        model.ScrollUp(scrolled.top, scrolled.left, scrolled.bottom, scrolled.right, blank);
        break;
      }
      case 6: {
        const Cell cell = any_cell();
        screen.At(row, column) = cell;
        model.At(row, column) = cell;
        break;
      }
      case 7: {
        const Cell pen = any_cell();
        screen.SetColor(pen.fg, pen.bg);
        if (below(40) == 0) {
          screen.Clear();
          model.Clear(Cell{' ', pen.fg, pen.bg});
        }
        screen.Locate(row, column);
        model.Locate(row, column);
        // Up to 119 characters, possibly none. From column 80 the longest text takes 1 cell, then
        // 80, then 38, so it wraps twice and near the bottom also scrolls.
        const std::string text(below(120), static_cast<char>('A' + below(26)));
        const bool line_end = below(2) == 0;
        screen.Print(text, line_end);
        model.Print(text, pen, line_end);
        ASSERT_EQ(screen.CursorRow(), model.row());
        ASSERT_EQ(screen.CursorColumn(), model.column());
        break;
      }
    }
    // The const reference picks the reading At, not the one that hands out a cell to write to.
    const Screen& shown = screen;
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        if (shown.At(r, c) == model.At(r, c)) continue;
        FAIL() << "row " << r << ", column " << c << ": '" << shown.At(r, c).ch << "', not '"
               << model.At(r, c).ch << "'";
      }
    }
  }
}

}  // namespace
}  // namespace codewash
