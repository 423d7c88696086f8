#pragma once

namespace codewash {

// Ctrl-C, Ctrl-Break and closing the console ask the program to end. The handler runs on a
// thread of its own that Windows starts, so this is the one place that keeps process-wide
// state; it holds nothing of a run.

/// What a second Ctrl-C puts back on the console before Windows ends the process at once:
/// its colours, cursor shape and input modes.
struct ConsoleRestore {
  void* output = nullptr;  ///< the console's screen buffer; null: leave the screen alone
  unsigned short attributes = 7;
  unsigned long cursor_size = 25;
  bool cursor_visible = true;
  void* input = nullptr;  ///< the console's input; null: leave the modes alone
  unsigned long input_mode = 0;
};

/// Installs the console Ctrl handler. Ctrl-C and Ctrl-Break set the pending signal 2; closing the
/// console, logging off and shutting down set 1. A read that waits on the calling thread is
/// cut short, so the run ends through its usual path. For the last three events Windows
/// ends the process once the handler returns, so the handler holds on for the few seconds
/// Windows grants, and then removes the temporaries the run left. A second Ctrl-C while one is
/// pending removes them too, gives the console back and lets Windows end the process at once.
void ArmEndSignals();
/// Removes the handler; a signal that came stays pending.
void DisarmEndSignals();
/// What a second Ctrl-C gives back; safe to call at any time.
void SetConsoleRestore(const ConsoleRestore& restore);
/// Forgets the console to give back: it has been given back already.
void ClearConsoleRestore();
/// Where a second Ctrl-C leaves the cursor, in the screen buffer's coordinates (from 0); a
/// negative row leaves it where it is. Safe to call at any time.
void SetCtrlRestoreCursor(int row, int column);
/// The signal that came (2 or 1), 0 while none did.
int PendingEndSignal();

}  // namespace codewash
