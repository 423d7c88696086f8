#pragma once

#include <cstdint>
#include <optional>

#include "platform/frame.h"
#include "platform/frame_pacer.h"
#include "platform/screen.h"
#include "platform/windows/signals.h"

namespace codewash {

/// The console attribute of a PC colour pair: the PC colour numbers are the console's own
/// (1 blue, 2 green, 4 red, 8 bright), the background in the high four bits. Without
/// `colour` (NO_COLOR) only grey on black, or black on grey where the background is coloured.
unsigned short ConsoleAttribute(int fg, int bg, bool colour = true);

/// Shows the screen in the console behind standard output through WriteConsoleOutputW, at
/// the top left of the console's window, paced by a FramePacer; only the cells
/// that changed are written, each as its PC glyph in Unicode, and the whole screen after the
/// window was resized or moved. Without a console it does nothing at all.
class WindowsConsole {
 public:
  /// Takes the console when `use_console` and standard output is one. Writes nothing yet.
  explicit WindowsConsole(bool use_console);
  /// Gives the console back if Finish() has not.
  ~WindowsConsole();
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  bool active() const { return active_; }
  /// The console's screen buffer and how to give it back, for the Ctrl handler.
  const ConsoleRestore& restore() const { return restore_; }
  /// Draws `screen` now unless the last frame is younger than a frame time; then the frame
  /// waits for FlushDue(). `screen` must live until Finish() or the next Present().
  void Present(const Screen& screen, std::uint64_t now_ns);
  /// Draws the waiting frame once its time has come.
  void FlushDue(std::uint64_t now_ns);
  /// True when a Present at `now_ns` would draw at once.
  bool FrameDue(std::uint64_t now_ns) const { return active_ && pacer_.Due(now_ns); }
  /// When the waiting frame may be drawn; empty when none waits.
  std::optional<std::uint64_t> PendingDue() const;
  /// Draws `screen` at once, then gives the console back: colours and cursor as they were,
  /// the cursor on the screen's cursor row (the next one when text stands left of it).
  void Finish(const Screen& screen);
  /// Rings the console's bell.
  void Bell();
  /// Gives the console back as Finish() does, without drawing; nothing is drawn afterwards.
  void GiveBack();

 private:
  void Draw(std::uint64_t now_ns);
  /// Draws from now on into the console window with these corners (buffer coordinates).
  void TakeWindow(int left, int top, int right, int bottom);

  bool active_ = false;
  bool colour_ = true;
  void* output_ = nullptr;
  ConsoleRestore restore_;
  int window_left_ = 0, window_top_ = 0, window_right_ = 0, window_bottom_ = 0;
  int left_ = 0, top_ = 0;  // the window's top left in the buffer
  int rows_ = Screen::kRows, columns_ = Screen::kColumns;
  bool known_ = false;
  Frame shown_;
  const Screen* screen_ = nullptr;
  FramePacer pacer_;
  std::uint64_t drawn_version_ = 0;
};

}  // namespace codewash
