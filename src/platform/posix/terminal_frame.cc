#include "platform/posix/terminal_frame.h"

#include <algorithm>

#include "platform/cp437.h"

namespace codewash {
namespace {

// The one palette table: PC colour number to ANSI colour number. The orders differ (PC 1
// is blue, ANSI 1 is red); PC 6 is brown, which terminals show as their dark yellow.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void MoveTo(std::string& out, TerminalView& view, int row, int column) {
  if (view.row == row && view.column == column) return;
  if (view.row == row && view.column > 0 && column > view.column) {
    out += "\x1b[";
    if (column - view.column > 1) AppendNumber(out, column - view.column);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
  }
  view.row = row;
  view.column = column;
}

// Without colour the view keeps -3 as its background and 0 or 1 (reverse) as its foreground.
void SetMonochrome(std::string& out, TerminalView& view, int bg) {
  const int reverse = bg != 0 ? 1 : 0;
  if (view.bg == -3 && view.fg == reverse) return;
  out += reverse ? "\x1b[0;7m" : "\x1b[0m";
  view.fg = reverse;
  view.bg = -3;
}

void SetColours(std::string& out, TerminalView& view, int fg, int bg) {
  if (view.fg == fg && view.bg == bg) return;
  out += "\x1b[";
  if (view.fg != fg) AppendNumber(out, ForegroundSgr(fg));
  if (view.fg != fg && view.bg != bg) out += ';';
  if (view.bg != bg) AppendNumber(out, BackgroundSgr(bg));
  out += 'm';
  view.fg = fg;
  view.bg = bg;
}

void SetCursorVisible(std::string& out, TerminalView& view, bool visible) {
  if (view.cursor_visible == static_cast<int>(visible)) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  view.cursor_visible = visible;
}

}  // namespace

int ForegroundSgr(int pc_colour) { return (pc_colour & 8 ? 90 : 30) + kPcToAnsi[pc_colour & 7]; }

int BackgroundSgr(int pc_colour) { return 40 + kPcToAnsi[pc_colour & 7]; }

void AppendFrameUpdate(const Frame& next, const TerminalCaps& caps, TerminalView& view,
                       std::string& out) {
  const int rows = std::min(caps.rows, Screen::kRows);
  const int columns = std::min(caps.columns, Screen::kColumns);
  if (!view.known) {
    // The normal screen, not the alternate one, so the last screen outlives the program.
    out += "\x1b[0m\x1b[H\x1b[2J";
    view = TerminalView{};
    view.row = 1;
    view.column = 1;
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = next.At(row, column);
      if (view.known && view.shown.At(row, column) == cell) continue;
      MoveTo(out, view, row, column);
      if (caps.colour) {
        SetColours(out, view, cell.fg & 15, cell.bg & 7);
      } else {
        SetMonochrome(out, view, cell.bg & 7);
      }
      if (caps.utf8) {
        out += Cp437ToUtf8(cell.ch);
      } else {
        out += Cp437ToAscii(cell.ch);
      }
      // At the last column the terminal waits to wrap; only an explicit move is safe.
      view.column = column < caps.columns ? column + 1 : 0;
    }
  }
  if (next.cursor_visible) {
    MoveTo(out, view, std::min(next.cursor_row, rows), std::min(next.cursor_column, columns));
  }
  SetCursorVisible(out, view, next.cursor_visible);
  view.shown = next;
  view.known = true;
}

std::string RestoreText(const TerminalView& view, const TerminalCaps& caps) {
  if (!view.known) return "";
  std::string out = "\x1b[0m\x1b[?25h\x1b[";
  const int row = std::min(view.shown.cursor_row, std::min(caps.rows, Screen::kRows));
  const int column = std::min(view.shown.cursor_column, std::min(caps.columns, Screen::kColumns));
  AppendNumber(out, row);
  out += ";1H";
  // The prompt must not overwrite text the program left on the cursor's row.
  if (column > 1) out += "\n";
  return out;
}

}  // namespace codewash
