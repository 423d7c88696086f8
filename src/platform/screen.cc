/*
 * Keeps a text screen as one grid of cells and scrolls by turning a region's rows like a ring
 * instead of moving them. ScrollUp advances the region's offset, Flatten puts the rows back in
 * plain order before another region takes over, and Fill and Write ask Contiguous whether a run of
 * cells may go straight through memory. Print moves the cursor and scrolls through NextLine.
 */
#include "platform/screen.h"

#include <algorithm>
#include <utility>

namespace codewash {

Screen::Screen() { grid_.fill(Cell{}); }

bool Screen::OnScreen(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}

// A run must not cross the region's left or right edge, as rows inside it may be stored elsewhere.
// With a region of columns 10 to 20, a run from 5 to 9 qualifies and one from 5 to 10 does not.
bool Screen::Contiguous(int row, int column, int last) const {
  if (row < region_.top || row > region_.bottom) return true;
  const bool inside = column >= region_.left && column <= region_.right;
  return inside ? last <= region_.right : last < region_.left || column > region_.right;
}

void Screen::Fill(int row, int column, int count, Cell cell) {
  if (count <= 0) return;
  ++version_;
  const int last = column + count - 1;
  if (!Contiguous(row, column, last)) {
    for (int c = column; c <= last; ++c) grid_[Index(row, c)] = cell;
    return;
  }
  std::fill_n(grid_.begin() + Index(row, column), count, cell);
}

void Screen::Write(int row, int column, std::string_view text, std::uint8_t fg, std::uint8_t bg) {
  if (text.empty()) return;
  ++version_;
  const int last = column + static_cast<int>(text.size()) - 1;
  if (!Contiguous(row, column, last)) {
    for (unsigned char ch : text) grid_[Index(row, column++)] = Cell{ch, fg, bg};
    return;
  }
  Cell* cell = &grid_[Index(row, column)];
  for (unsigned char ch : text) *cell++ = Cell{ch, fg, bg};
}

void Screen::Flatten() {
  if (region_.offset == 0) return;
  const int height = region_.bottom - region_.top + 1;
  for (int column = region_.left; column <= region_.right; ++column) {
    std::array<Cell, kRows> cells;
    // The whole column is copied out first: writing in place would overwrite cells still to be
    // read through the offset.
    for (int i = 0; i < height; ++i) cells[i] = At(region_.top + i, column);
    for (int i = 0; i < height; ++i)
      grid_[(region_.top + i - 1) * kColumns + column - 1] = cells[i];
  }
  region_.offset = 0;
}

void Screen::ScrollUp(int top, int left, int bottom, int right, Cell blank) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  if (top > bottom || left > right) return;
  if (region_.top != top || region_.left != left || region_.bottom != bottom ||
      region_.right != right) {
    // Flatten works on the old region, so it must run before the new one is stored.
    Flatten();
    region_ = Region{top, left, bottom, right, 0};
  }
  const int height = bottom - top + 1;
  // The old top row becomes the bottom one, which Fill then blanks; with 25 rows, offset 24 goes
  // back to 0.
  region_.offset = (region_.offset + 1) % height;
  Fill(bottom, left, right - left + 1, blank);
}

void Screen::SetColor(int fg, int bg) {
  fg_ = fg & 15;
  bg_ = bg & 7;
}

void Screen::Clear() {
  Flatten();
  region_ = Region{};
  grid_.fill(Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++version_;
}

void Screen::Locate(int row, int column) {
  cursor_row_ = std::clamp(row, 1, kRows);
  cursor_column_ = std::clamp(column, 1, kColumns);
}

void Screen::NextLine() {
  cursor_column_ = 1;
  if (cursor_row_ < kRows) {
    ++cursor_row_;
  } else {
    ScrollUp(1, 1, kRows, kColumns,
             Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  }
}

void Screen::Print(std::string_view text, bool line_end) {
  for (unsigned char ch : text) {
    // The wrap waits for the next character: 80 characters from column 1 leave the cursor at 81,
    // and a line end then moves down only one row.
    if (cursor_column_ > kColumns) NextLine();
    At(cursor_row_, cursor_column_) =
        Cell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    ++cursor_column_;
  }
  if (line_end) NextLine();
}

}  // namespace codewash
