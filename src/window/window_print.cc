#include "window/window_print.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "window/window_frame.h"

namespace codewash {

namespace {

using Window = TextWindows::Window;

// Half of `length`, a half rounded to the even neighbour as the PC's BASIC rounds.
long long HalfToEven(long long length) {
  const long long half = length / 2;
  return (length % 2 != 0 && half % 2 != 0) ? half + 1 : half;
}

// Writes `text` from (row, column) in the print colours; what falls outside the frame box
// is dropped. Control codes go into the cells as their bytes.
void PutText(Screen& screen, const Window& window, long long row, long long column,
             std::string_view text) {
  if (row < 0 || row > window.height + 1) return;
  const long long first = std::max<long long>(column, 0);
  const long long last =
      std::min<long long>(column + static_cast<long long>(text.size()) - 1, window.width + 1);
  if (first > last) return;
  const Cell colours = MakeCell(' ', window.print_fg, window.print_bg);
  screen.Write(window.params.top - 1 + static_cast<int>(row),
               window.params.left - 1 + static_cast<int>(first),
               text.substr(static_cast<std::size_t>(first - column),
                           static_cast<std::size_t>(last - first + 1)),
               colours.fg, colours.bg);
}

// Row+1 and column 1. Past the last interior row the interior scrolls up one line and the
// row stays the last. That holds for a row set below the interior as well: printing on the
// bottom frame line (row height+1) and moving on scrolls the interior once and leaves the
// print position on the last interior row, where every later line then shows before it
// moves up.
void NextRow(Screen& screen, Window& window) {
  window.column = 1;
  if (window.row < window.height) {
    ++window.row;
    return;
  }
  window.row = window.height;
  const TextWindowParams& params = window.params;
  screen.ScrollUp(params.top, params.left, params.bottom, params.right,
                  MakeCell(' ', params.window_fg, params.window_bg));
}

std::string_view Cut(std::string_view text, long long count) {
  if (count <= 0) return {};
  return text.substr(
      0, static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(text.size()))));
}

}  // namespace

void PrintInTextWindow(TextWindows& windows, WindowPrint mode, std::string_view text) {
  Window* window = windows.Current();
  if (window == nullptr) return;
  Screen& screen = windows.screen();
  const long long width = window->width;
  switch (mode) {
    case WindowPrint::kNextRow:
    case WindowPrint::kSameRow: {
      const long long column = window->column;
      PutText(screen, *window, window->row, column, Cut(text, width - column + 1));
      if (mode == WindowPrint::kNextRow) {
        NextRow(screen, *window);
      } else {
        const long long moved = std::min(column + static_cast<long long>(text.size()), width + 1);
        window->column = static_cast<int>(std::max(column, moved));
      }
      break;
    }
    case WindowPrint::kCentred: {
      long long column = 1;
      if (static_cast<long long>(text.size()) >= width) {
        text = Cut(text, width);
      } else {
        column = (width + 1) / 2 - HalfToEven(static_cast<long long>(text.size()));
      }
      PutText(screen, *window, window->row, column, text);
      NextRow(screen, *window);
      break;
    }
  }
}

void DrawTextWindowLine(TextWindows& windows, int row) {
  Window* window = windows.Current();
  if (window == nullptr) return;
  Screen& screen = windows.screen();
  const FrameGlyphs glyphs = FrameGlyphsFor(window->params.border);
  const int fg = window->params.window_fg, bg = window->params.window_bg;
  PutWindowCell(screen, *window, row, 0, MakeCell(glyphs.left_tee, fg, bg));
  for (int column = 1; column <= window->width; ++column) {
    PutWindowCell(screen, *window, row, column, MakeCell(glyphs.horizontal, fg, bg));
  }
  PutWindowCell(screen, *window, row, window->width + 1, MakeCell(glyphs.right_tee, fg, bg));
}

}  // namespace codewash
