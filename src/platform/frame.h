#pragma once

#include <array>
#include <vector>

#include "platform/screen.h"

namespace codewash {

/// One picture of the screen as the terminal should show it.
struct Frame {
  std::array<Cell, Screen::kRows * Screen::kColumns> cells{};
  int cursor_row = 1;
  int cursor_column = 1;  ///< 1-80: a cursor past column 80 shows at 80
  bool cursor_visible = true;

  /// Copies the screen's cells and cursor.
  static Frame Of(const Screen& screen);
  const Cell& At(int row, int column) const {
    return cells[(row - 1) * Screen::kColumns + column - 1];
  }
  friend bool operator==(const Frame&, const Frame&) = default;
};

/// The changed stretch of one row: columns `first` to `last`, counting from 1.
struct RowChange {
  int row;
  int first;
  int last;
  friend bool operator==(const RowChange&, const RowChange&) = default;
};

/// For each row on which `next` differs from `shown`, from top to bottom, the stretch from
/// its first to its last changed cell; every row whole when nothing is shown yet (null).
/// Cursor moves are no change of cells.
std::vector<RowChange> ChangedRows(const Frame* shown, const Frame& next);

}  // namespace codewash
