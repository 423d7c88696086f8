#pragma once

namespace codewash {

// Giving the console back when Ctrl-C, Ctrl-Break or closing the console ends the program.
// The handler runs on a thread of its own that Windows starts, so this is the one place
// that keeps process-wide state; it holds nothing of a run.

/// What the handler puts back on the console: its colours, cursor shape and input modes,
/// and where the cursor goes.
struct ConsoleRestore {
  void* output = nullptr;  ///< the console's screen buffer; null: leave the screen alone
  unsigned short attributes = 7;
  unsigned long cursor_size = 25;
  bool cursor_visible = true;
  void* input = nullptr;  ///< the console's input; null: leave the modes alone
  unsigned long input_mode = 0;
};

/// Installs the handler: on any of those events it gives the console back and lets
/// Windows end the process as it does by default.
void ArmConsoleCtrlHandler(const ConsoleRestore& restore);
/// Removes the handler.
void DisarmConsoleCtrlHandler();
/// Where the handler leaves the cursor, in the screen buffer's coordinates (from 0); a
/// negative row leaves it where it is. Safe to call at any time.
void SetCtrlRestoreCursor(int row, int column);

}  // namespace codewash
