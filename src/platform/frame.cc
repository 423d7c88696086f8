/*
 * Copies the screen into a Frame and compares two such copies cell by cell, so later changes to
 * the screen do not disturb a Frame already taken.
 */
#include "platform/frame.h"

#include <algorithm>

namespace codewash {

Frame Frame::Of(const Screen& screen) {
  Frame frame;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      frame.cells[(row - 1) * Screen::kColumns + column - 1] = screen.At(row, column);
    }
  }
  frame.cursor_row = screen.CursorRow();
  frame.cursor_column = std::min(screen.CursorColumn(), Screen::kColumns);
  frame.cursor_visible = screen.CursorVisible();
  return frame;
}

std::vector<RowChange> ChangedRows(const Frame* shown, const Frame& next) {
  std::vector<RowChange> changes;
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (shown == nullptr) {
      changes.push_back({row, 1, Screen::kColumns});
      continue;
    }
    // Columns start at 1, so 0 can mean no difference found yet. Differences at columns 5 and 9
    // give {row, 5, 9}, with the equal cells between them included.
    int first = 0, last = 0;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (shown->At(row, column) == next.At(row, column)) continue;
      if (first == 0) first = column;
      last = column;
    }
    if (first != 0) changes.push_back({row, first, last});
  }
  return changes;
}

}  // namespace codewash
