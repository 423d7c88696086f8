#pragma once

#include <string_view>

#include "window/text_windows.h"

namespace codewash {

/// Where PrintInTextWindow puts its text; the numbers are the window kit's own modes.
enum class WindowPrint : int {
  kNextRow = 1,   ///< at the print position, then on to the next row
  kSameRow = -1,  ///< at the print position, which moves behind the text on the same row
  kCentred = 4,   ///< centred on the row, then on to the next row
};

/// Prints `text` in the current window as `mode` says. Printing never reaches past the frame.
/// The next row after the last (or after the bottom frame line) scrolls the interior once and
/// stays on the last row.
void PrintInTextWindow(TextWindows& windows, WindowPrint mode, std::string_view text);
/// A line across the interior row `row` joined to the frame by tees.
void DrawTextWindowLine(TextWindows& windows, int row);

}  // namespace codewash
