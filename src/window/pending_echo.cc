#include "window/pending_echo.h"

#include <algorithm>

#include "window/window_print.h"

namespace codewash {

void PendingEcho::Add(std::string_view line, int fg, int bg) {
  Line& slot = ring_[next_];
  // The window cuts every line at its width, so the rest is never needed.
  slot.text.assign(line.substr(0, std::min(line.size(), kColumns)));
  slot.fg = fg;
  slot.bg = bg;
  next_ = (next_ + 1) % kRows;
  ++count_;
}

void PendingEcho::Paint(TextWindows& windows) {
  const std::size_t kept = std::min(count_, kRows);
  for (std::size_t k = 0; k < kept; ++k) {
    const Line& line = ring_[(next_ + kRows - kept + k) % kRows];
    SetTextWindowColor(windows, line.fg, line.bg);
    PrintInTextWindow(windows, WindowPrint::kNextRow, line.text);
  }
  count_ = 0;
}

}  // namespace codewash
