/*
 * Keeps a stack of text windows on one screen, each holding the cells it covered so that closing
 * can put them back. Handle n uses slot n-1, and the stack's last handle is the window that colour
 * and cursor calls act on. Opening and closing take the top window's shadow off before any cells
 * are read or restored, and cast a shadow again as their last step.
 */
#include "window/text_windows.h"

#include <algorithm>
#include <utility>

#include "window/window_frame.h"

namespace codewash {

TextWindows::Window* TextWindows::Current() {
  return stack_.empty() ? nullptr : &slots_[stack_.back() - 1];
}

TextWindows::Window* TextWindows::Find(int handle) {
  if (handle < 1 || handle > kHandles || !in_use_[handle - 1]) return nullptr;
  return &slots_[handle - 1];
}

// There is no mouse driver to reset and the menu bar is never shown.
void InitMenuBar(TextWindows&) {}

void InitTextWindows(TextWindows& windows) {
  windows.slots_.fill(TextWindows::Window{});
  windows.in_use_.fill(false);
  windows.stack_.clear();
}

void OpenTextWindow(TextWindows& windows, const TextWindowParams& requested) {
  TextWindowParams params = requested;
  if (params.top > params.bottom) std::swap(params.top, params.bottom);
  if (params.left > params.right) std::swap(params.left, params.right);
  if (params.handle < 1 || params.handle > TextWindows::kHandles) return;
  // The box reaches one cell past each corner, so these limits keep it within rows 2 to 25 and
  // columns 1 to 80. ReadBox and WriteBox do not check positions themselves.
  if (params.top < 3 || params.left < 2 || params.bottom > 24 || params.right > 79) return;

  // Must run before the slot is reset below, or the old window's saved cells would be lost and its
  // handle would stand on the stack twice.
  CloseTextWindow(windows, params.handle);
  Screen& screen = windows.screen_;
  // Only the top window casts a shadow, so the cells saved below never hold one.
  if (TextWindows::Window* below = windows.Current()) RemoveShadow(screen, *below);

  TextWindows::Window& window = windows.slots_[params.handle - 1];
  window = TextWindows::Window{};
  window.title = std::string(requested.title.substr(0, 15));
  params.title = {};  // the caller's text need not outlive this call
  window.params = params;
  window.width = params.right - params.left + 1;
  window.height = params.bottom - params.top + 1;
  window.print_fg = params.print_fg;
  window.print_bg = params.print_bg;
  window.saved = ReadBox(screen, window);
  DrawWindowBorder(screen, window);
  DrawTitle(screen, window);
  windows.in_use_[params.handle - 1] = true;
  windows.stack_.push_back(params.handle);
  CastShadow(screen, window);
}

void CloseTextWindow(TextWindows& windows, int handle) {
  if (handle == 0) {
    while (!windows.stack_.empty()) CloseTextWindow(windows, windows.stack_.back());
    return;
  }
  // Past this check the handle is on the stack, so back() and the search below cannot fail.
  if (windows.Find(handle) == nullptr) return;
  Screen& screen = windows.screen_;
  std::vector<int>& stack = windows.stack_;
  auto slot = [&](int h) -> TextWindows::Window& { return windows.slots_[h - 1]; };
  RemoveShadow(screen, slot(stack.back()));

  // A window below the top: the windows above it come off first, keeping what they show,
  // and go back on afterwards over the cells it gave back.
  const std::size_t position =
      static_cast<std::size_t>(std::find(stack.begin(), stack.end(), handle) - stack.begin());
  std::vector<std::vector<Cell>> shown;
  // With stack 1, 2, 3 and handle 1 closing, 3 is lifted first and then 2, so `shown` ends with
  // the cells of 2, the first window to go back on.
  for (std::size_t i = stack.size() - 1; i > position; --i) {
    TextWindows::Window& above = slot(stack[i]);
    shown.push_back(ReadBox(screen, above));
    WriteBox(screen, above, above.saved);
  }
  TextWindows::Window& window = slot(handle);
  WriteBox(screen, window, window.saved);
  window = TextWindows::Window{};
  windows.in_use_[handle - 1] = false;
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(position));
  for (std::size_t i = position; i < stack.size(); ++i) {
    TextWindows::Window& above = slot(stack[i]);
    // Saved afresh, because the old copy may still hold cells of the window just closed.
    above.saved = ReadBox(screen, above);
    WriteBox(screen, above, shown.back());
    shown.pop_back();
  }

  if (TextWindows::Window* top = windows.Current()) CastShadow(screen, *top);
}

void SetTextWindowColor(TextWindows& windows, int fg, int bg) {
  TextWindows::Window* window = windows.Current();
  if (window == nullptr) return;
  window->print_fg = fg;
  window->print_bg = bg;
}

void SetTextWindowCursor(TextWindows& windows, int row, int column) {
  TextWindows::Window* window = windows.Current();
  if (window == nullptr) return;
  window->row = row;
  window->column = column;
}

}  // namespace codewash
