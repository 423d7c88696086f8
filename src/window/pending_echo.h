#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "window/text_windows.h"

namespace codewash {

/// Lines meant for the current window, one a row (print mode 1), kept until the screen is
/// next shown. Only the lines that can still be seen are kept: a window scrolls one row a
/// line, so a line followed by a window's height of later lines has left it.
class PendingEcho {
 public:
  /// The tallest interior that painting stays exact for.
  static constexpr std::size_t kRows = 23;
  /// The widest interior: a line shows no more than this many characters.
  static constexpr std::size_t kColumns = 78;

  /// Keeps `line` for the window, to print in colours `fg` on `bg`.
  void Add(std::string_view line, int fg, int bg);
  /// True when nothing waits to be painted.
  bool empty() const { return count_ == 0; }
  /// Prints the kept lines into the current window as line-by-line printing would have left
  /// it, and forgets them.
  void Paint(TextWindows& windows);

 private:
  struct Line {
    std::string text;
    int fg = 0, bg = 0;
  };
  std::array<Line, kRows> ring_;
  std::size_t next_ = 0;   // the slot the next line takes
  std::size_t count_ = 0;  // lines added since the last paint
};

}  // namespace codewash
