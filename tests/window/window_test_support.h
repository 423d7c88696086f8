#pragma once

#include "platform/screen.h"
#include "support/screen_text.h"
#include "window/text_windows.h"

namespace codewash {

/// Gives every cell its own character and colours, so a misplaced restore shows.
inline void PaintPattern(Screen& screen) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      screen.At(row, column) =
          Cell{static_cast<std::uint8_t>('!' + (row * 7 + column) % 90),
               static_cast<std::uint8_t>((row + column) % 16), static_cast<std::uint8_t>(row % 8)};
    }
  }
}

/// A plain window with distinct print, window and title colours.
inline TextWindowParams WindowAt(int handle, int top, int left, int bottom, int right,
                                 int border = 1) {
  TextWindowParams params;
  params.handle = handle;
  params.top = top;
  params.left = left;
  params.bottom = bottom;
  params.right = right;
  params.print_fg = 10;
  params.print_bg = 2;
  params.window_fg = 3;
  params.window_bg = 1;
  params.title_color = 14;
  params.border = border;
  return params;
}

}  // namespace codewash
