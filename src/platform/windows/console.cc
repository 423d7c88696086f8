/*
 * Mirrors the text screen into a console window by comparing each new frame with the last one
 * written and sending just the differing cells. Present() stores a pointer to the screen and asks
 * the pacer for a frame; that frame is drawn at once or by a later FlushDue(), and both end in
 * Draw(). The remembered frame is a valid base for comparison only while known_ is true, which a
 * moved or resized window revokes. Once active_ turns false, through failure or GiveBack(), the
 * drawing calls return early.
 */
#include "platform/windows/console.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/frame.h"

namespace codewash {

// Foreground fills bits 0-3 and background bits 4-6: colours 14 on 1 give 14 | 16 = 0x1E.
unsigned short ConsoleAttribute(int fg, int bg, bool colour) {
  if (!colour) return bg != 0 ? 0x70 : 0x07;
  return static_cast<unsigned short>((fg & 15) | ((bg & 7) << 4));
}

WindowsConsole::WindowsConsole(bool use_console) {
  if (!use_console) return;
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  // The two queries fail when output is redirected to a file or pipe, which leaves active_ false.
  if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(output_, &info) || !GetConsoleCursorInfo(output_, &cursor)) {
    return;
  }
  active_ = true;
  const char* no_colour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset, so colour stays on.
  colour_ = no_colour == nullptr || *no_colour == '\0';
  TakeWindow(info.srWindow.Left, info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom);
  restore_.output = output_;
  restore_.attributes = info.wAttributes;
  restore_.cursor_size = cursor.dwSize;
  restore_.cursor_visible = cursor.bVisible != 0;
}

WindowsConsole::~WindowsConsole() { GiveBack(); }

// The corners are inclusive, hence the + 1: rows 100 to 119 make 20 rows, and a taller window is
// capped at 25.
void WindowsConsole::TakeWindow(int left, int top, int right, int bottom) {
  window_left_ = left;
  window_top_ = top;
  window_right_ = right;
  window_bottom_ = bottom;
  left_ = left;
  top_ = top;
  rows_ = std::min(Screen::kRows, bottom - top + 1);
  columns_ = std::min(Screen::kColumns, right - left + 1);
}

// Callers must have checked active_ and set screen_, which is dereferenced here without a test.
void WindowsConsole::Draw(std::uint64_t now_ns) {
  pacer_.Drawn(now_ns);
  const Frame next = Frame::Of(*screen_);
  drawn_version_ = screen_->Version();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info)) {
    const SMALL_RECT& window = info.srWindow;
    if (window.Left != window_left_ || window.Top != window_top_ || window.Right != window_right_ ||
        window.Bottom != window_bottom_) {
      // The window was resized or moved: what it shows now is anyone's guess.
      TakeWindow(window.Left, window.Top, window.Right, window.Bottom);
      known_ = false;
    }
    if (!known_) {
      // A fresh picture clears the whole window, as the program's CLS would, so nothing of
      // what was there shows beside or below the 80x25 screen.
      const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
      for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
        DWORD done = 0;
        const COORD at{info.srWindow.Left, row};
        FillConsoleOutputCharacterW(output_, L' ', width, at, &done);
        // Grey on black is 0x07 with or without colour, so colour_ need not be passed.
        FillConsoleOutputAttribute(output_, ConsoleAttribute(7, 0), width, at, &done);
      }
    }
  }
  CHAR_INFO row_cells[Screen::kColumns];
  for (const RowChange& change : ChangedRows(known_ ? &shown_ : nullptr, next)) {
    // Frame rows and columns count from 1. A change from 70 to 80 in a 75-column window is cut to
    // 70 to 75, six cells.
    if (change.row > rows_ || change.first > columns_) continue;
    const int last = std::min(change.last, columns_);
    const int count = last - change.first + 1;
    for (int i = 0; i < count; ++i) {
      const Cell& cell = next.At(change.row, change.first + i);
      row_cells[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.ch));
      row_cells[i].Attributes = ConsoleAttribute(cell.fg, cell.bg, colour_);
    }
    SMALL_RECT area{static_cast<SHORT>(left_ + change.first - 1),
                    static_cast<SHORT>(top_ + change.row - 1), static_cast<SHORT>(left_ + last - 1),
                    static_cast<SHORT>(top_ + change.row - 1)};
    // After a failure shown_ keeps the older frame, and GiveBack() will find active_ false and
    // restore nothing.
    if (!WriteConsoleOutputW(output_, row_cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                             &area)) {
      active_ = false;  // the console has gone; stop drawing
      return;
    }
  }
  const int row = std::min(next.cursor_row, rows_);
  const int column = std::min(next.cursor_column, columns_);
  SetConsoleCursorPosition(
      output_, COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)});
  const CONSOLE_CURSOR_INFO cursor{restore_.cursor_size, next.cursor_visible};
  SetConsoleCursorInfo(output_, &cursor);
  // Where a prompt should land if Ctrl-C ends the program before Finish().
  SetCtrlRestoreCursor(top_ + row - (column > 1 ? 0 : 1), 0);
  // Recorded only after every row was written, so the next comparison starts from what the console
  // really holds.
  shown_ = next;
  known_ = true;
}

void WindowsConsole::Present(const Screen& screen, std::uint64_t now_ns) {
  if (!active_) return;
  screen_ = &screen;
  // Cheap when nothing moved: no copy of the screen. The cursor is not counted as a change
  // by Version(), so it is compared apart.
  if (known_ && screen.Version() == drawn_version_ && shown_.cursor_row == screen.CursorRow() &&
      shown_.cursor_column == std::min(screen.CursorColumn(), Screen::kColumns) &&
      shown_.cursor_visible == screen.CursorVisible()) {
    return;
  }
  // The request comes first because FlushDue() ignores a pacer that is not waiting.
  pacer_.Ask();
  FlushDue(now_ns);
}

void WindowsConsole::FlushDue(std::uint64_t now_ns) {
  // Draw() reads the screen when the frame falls due, so several Present() calls in between merge
  // into one frame with the latest contents.
  if (!active_ || !pacer_.waiting() || screen_ == nullptr || !pacer_.Due(now_ns)) return;
  Draw(now_ns);
}

std::optional<std::uint64_t> WindowsConsole::PendingDue() const {
  if (!active_ || screen_ == nullptr) return std::nullopt;
  return pacer_.WaitingDue();
}

void WindowsConsole::Finish(const Screen& screen) {
  if (!active_) return;
  screen_ = &screen;
  // Skips the Due() test, so the final picture appears even within the frame time.
  Draw(pacer_.last_frame_ns());
  GiveBack();
}

void WindowsConsole::Bell() {
  if (!active_) return;
  DWORD done = 0;
  WriteConsoleW(output_, L"\a", 1, &done, nullptr);
}

// Clearing active_ first makes a second call harmless, as when the destructor follows Finish().
void WindowsConsole::GiveBack() {
  if (!active_) return;
  active_ = false;
  screen_ = nullptr;
  SetConsoleTextAttribute(output_, restore_.attributes);
  const CONSOLE_CURSOR_INFO cursor{restore_.cursor_size, restore_.cursor_visible};
  SetConsoleCursorInfo(output_, &cursor);
  // If nothing was drawn the cursor stays put. Otherwise, with the cursor on row 5, column 1 gives
  // top_ + 4, that same row, and column 10 gives top_ + 5, the row below.
  if (known_) {
    // The prompt must not overwrite text the program left on the cursor's row.
    const int row = std::min(shown_.cursor_row, rows_) - (shown_.cursor_column > 1 ? 0 : 1);
    SetConsoleCursorPosition(output_,
                             COORD{static_cast<SHORT>(left_), static_cast<SHORT>(top_ + row)});
  }
}

}  // namespace codewash
