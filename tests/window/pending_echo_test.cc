// Echo kept for the next frame against printing every line as it comes.
#include "window/pending_echo.h"

#include <gtest/gtest.h>

#include <string>

#include "window/text_windows.h"
#include "window/window_print.h"
#include "window_test_support.h"

namespace codewash {
namespace {

// A scrolling window as the strip run opens it, its print position on the last row, over a
// screen whose every cell differs.
void OpenEchoWindow(TextWindows& windows, int top, int bottom, int right) {
  PaintPattern(windows.screen());
  InitTextWindows(windows);
  OpenTextWindow(windows, {.handle = 4,
                           .top = top,
                           .left = 2,
                           .bottom = bottom,
                           .right = right,
                           .print_fg = 1,
                           .print_bg = 0,
                           .window_fg = 1,
                           .window_bg = 0,
                           .title_color = 14,
                           .border = 1,
                           .title = ""});
  SetTextWindowCursor(windows, bottom - top + 2, 1);
  PrintInTextWindow(windows, WindowPrint::kCentred, " footer ");
}

// Lines of every length around the window's width, each telling its number.
std::string LineNumber(int n) {
  std::string line = "line " + std::to_string(n) + " ";
  line.resize(static_cast<std::size_t>(n * 7 % 90), static_cast<char>('a' + n % 26));
  return line;
}

TEST(PendingEcho, PaintedAtEachFrameGivesTheCellsOfLineByLinePrinting) {
  struct Case {
    int top, bottom, right;
  };
  // The strip window, the tallest and widest window there is, and a small one.
  for (const Case& shape : {Case{4, 21, 78}, Case{3, 24, 79}, Case{10, 12, 30}}) {
    for (int lines : {0, 1, 5, 16, 17, 18, 19, 22, 23, 24, 60}) {
      for (int frame_every : {1, 2, 7, 17, 18, 19, 1000}) {
        SCOPED_TRACE(std::to_string(shape.bottom - shape.top + 1) + " rows, " +
                     std::to_string(lines) + " lines, a frame every " +
                     std::to_string(frame_every));
        Screen eager_screen, lazy_screen;
        TextWindows eager(eager_screen), lazy(lazy_screen);
        OpenEchoWindow(eager, shape.top, shape.bottom, shape.right);
        OpenEchoWindow(lazy, shape.top, shape.bottom, shape.right);
        PendingEcho echo;
        for (int n = 1; n <= lines; ++n) {
          SetTextWindowColor(eager, 14, n % 8);
          PrintInTextWindow(eager, WindowPrint::kNextRow, LineNumber(n));
          echo.Add(LineNumber(n), 14, n % 8);
          if (n % frame_every == 0 || n == lines) {
            echo.Paint(lazy);
            ASSERT_EQ(Snapshot(lazy_screen), Snapshot(eager_screen)) << "after line " << n;
            EXPECT_TRUE(echo.empty());
          }
        }
        // The print position and colours go on the same way.
        PrintInTextWindow(eager, WindowPrint::kNextRow, "after");
        PrintInTextWindow(lazy, WindowPrint::kNextRow, "after");
        EXPECT_EQ(Snapshot(lazy_screen), Snapshot(eager_screen));
      }
    }
  }
}

}  // namespace
}  // namespace codewash
