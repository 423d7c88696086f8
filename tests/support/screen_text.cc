/*
 * Copies characters or whole cells out of a Screen through At, with rows and columns counted from
 * 1.
 */
#include "support/screen_text.h"

namespace codewash {

std::string TextAt(const Screen& screen, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // Stepping the column alone means the caller must keep column + length - 1 within the row.
    text += static_cast<char>(screen.At(row, column + static_cast<int>(i)).ch);
  }
  return text;
}

std::string RowText(const Screen& screen, int row) {
  return TextAt(screen, row, 1, Screen::kColumns);
}

std::vector<Cell> Snapshot(const Screen& screen) {
  std::vector<Cell> cells;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      cells.push_back(screen.At(row, column));
    }
  }
  return cells;
}

}  // namespace codewash
