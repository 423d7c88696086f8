#pragma once

#include <string_view>

#include "window/text_windows.h"

namespace codewash {

/// Mode 1: print and go to the next row; -1: print and stay on the row; 4: centred on the row,
/// then the next row; other modes print nothing. Printing never reaches past the frame. The
/// next row after the last (or after the bottom frame line) scrolls the interior once and
/// stays on the last row.
void PrintInTextWindow(TextWindows& windows, int mode, std::string_view text);
/// A line across the interior row `row` joined to the frame by tees.
void DrawTextWindowLine(TextWindows& windows, int row);

}  // namespace codewash
