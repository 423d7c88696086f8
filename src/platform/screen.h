#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace codewash {

/// One text cell: a code page 437 character with its colours.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  ///< 0-15
  std::uint8_t bg = 0;  ///< 0-7
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The 80x25 colour text screen: the model that windows and direct output write to and that
/// the host's renderer shows. Rows and columns count from 1.
///
/// One rectangular region may scroll lazily: its rows live in a ring, so scrolling it costs
/// one row of blanks instead of a copy of the whole region. Every cell access goes through
/// At(), which maps rows of that region through the ring.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  Screen();

  /// The cell at (row, column); both must lie on the screen.
  Cell& At(int row, int column) {
    ++version_;
    return grid_[Index(row, column)];
  }
  const Cell& At(int row, int column) const { return grid_[Index(row, column)]; }
  /// Writes `count` copies of `cell` from (row, column) on; the cells must lie on one row.
  void Fill(int row, int column, int count, Cell cell);
  /// Writes the characters of `text` in one colour from (row, column) on, along one row.
  void Write(int row, int column, std::string_view text, std::uint8_t fg, std::uint8_t bg);
  /// True when (row, column) lies on the screen.
  static bool OnScreen(int row, int column);

  // Direct output, as the program's own PRINT would do it.
  void SetColor(int fg, int bg);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  /// Fills the screen with blanks in the current colours, cursor to (1, 1).
  void Clear();
  void Locate(int row, int column);
  /// Prints at the cursor in the current colours, wrapping at column 80 and scrolling the
  /// whole screen up at row 25; with `line_end` the cursor then moves to the next row.
  void Print(std::string_view text, bool line_end);
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }

  /// Scrolls the rectangle up one row and blanks its last row with `blank`.
  void ScrollUp(int top, int left, int bottom, int right, Cell blank);

  /// Counts every change, so a renderer can tell whether anything moved since it looked.
  std::uint64_t Version() const { return version_; }

 private:
  struct Region {
    int top = 0, left = 0, bottom = -1, right = -1;
    int offset = 0;  // ring row that shows as the region's first row
    bool Contains(int row, int column) const {
      return row >= top && row <= bottom && column >= left && column <= right;
    }
  };
  int Index(int row, int column) const {
    if (region_.Contains(row, column)) {
      const int height = region_.bottom - region_.top + 1;
      row = region_.top + (row - region_.top + region_.offset) % height;
    }
    return (row - 1) * kColumns + (column - 1);
  }
  // True when cells from `column` to `last` on `row` lie side by side in the grid.
  bool Contiguous(int row, int column, int last) const;
  void Flatten();  // writes the ring back into the grid in screen order
  void NextLine();

  std::array<Cell, kRows * kColumns> grid_{};
  Region region_;
  int fg_ = 7, bg_ = 0;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace codewash
