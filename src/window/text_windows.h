#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace codewash {

/// The arguments of OpenTextWindow, by name.
struct TextWindowParams {
  int handle = 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  int print_fg = 7, print_bg = 0;
  int window_fg = 7, window_bg = 0;
  int title_color = 15;
  int movable = 0, closable = 0, resizable = 0, no_menu = 0;
  int border = 1;
  std::string_view title;
};

/// Up to ten framed, shadowed windows stacked on the screen; the top one is current.
class TextWindows {
 public:
  static constexpr int kHandles = 10;

  explicit TextWindows(Screen& screen) : screen_(screen) {}
  Screen& screen() { return screen_; }

  struct Window {
    TextWindowParams params;  // corners ordered; params.title is cleared, the title lives below
    std::string title;        // the first 15 characters of the title
    int width = 0, height = 0;
    int row = 1, column = 1;  // print position in the interior
    int print_fg = 7, print_bg = 0;
    std::vector<Cell> saved;  // (top-1, left-1) to (bottom+1, right+1), row by row
    std::vector<Cell> under_shadow;
  };

  /// The current window, or null when none is open.
  Window* Current();
  /// The open window with `handle`, or null.
  Window* Find(int handle);

 private:
  friend void InitTextWindows(TextWindows&);
  friend void OpenTextWindow(TextWindows&, const TextWindowParams&);
  friend void CloseTextWindow(TextWindows&, int);
  Screen& screen_;
  std::array<Window, kHandles> slots_{};
  std::array<bool, kHandles> in_use_{};
  std::vector<int> stack_;  // handles, bottom first
};

/// The menu bar's start-up call: there is no mouse driver to reset, and it draws nothing.
void InitMenuBar(TextWindows& windows);
/// Frees all slots and empties the stack; draws nothing.
void InitTextWindows(TextWindows& windows);
/// Opens a framed, shadowed window on top; does nothing unless top>=3, left>=2, bottom<=24,
/// right<=79 and the handle is 1-10. A window already open under the handle is closed first.
void OpenTextWindow(TextWindows& windows, const TextWindowParams& params);
/// Puts back exactly the cells the window covered, even from under other windows; 0 closes
/// all, top first; a free handle is ignored.
void CloseTextWindow(TextWindows& windows, int handle);
/// Print colours of the current window; unchecked.
void SetTextWindowColor(TextWindows& windows, int fg, int bg);
/// Print position of the current window; unchecked: row 0 and height+1 are the frame lines.
void SetTextWindowCursor(TextWindows& windows, int row, int column);

}  // namespace codewash
