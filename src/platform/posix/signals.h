#pragma once

#include <termios.h>

#include <string_view>

namespace codewash {

// The program's signals: those that ask it to end, and giving the terminal back when one
// ends it at once. Signal handlers can reach only process-wide state, so this is the one
// place that keeps some; it holds nothing of a run.

/// Catches SIGINT, SIGTERM and SIGHUP (those not ignored) so that they only ask the program
/// to end: PendingEndSignal() tells which, and EndSignalFd() becomes readable. A second one
/// while the first is still pending gives the terminal back and dies of it, for a program
/// stuck where it cannot look. SIGXFSZ (when at its default) is ignored, so that a write past
/// a file-size limit fails with EFBIG rather than killing the program.
void ArmEndSignals();
/// Puts the previous handlers back and closes the descriptor.
void DisarmEndSignals();
/// The first end signal caught, 0 while none came.
int PendingEndSignal();
/// A descriptor that turns readable when an end signal comes, for poll(); -1 when unarmed.
int EndSignalFd();

/// Catches SIGQUIT and SIGABRT (those not ignored) to restore the terminal and then die of
/// the signal as usual, notes SIGWINCH for TakeResize(), and on SIGTSTP (Ctrl-Z) gives the
/// terminal back while stopped and takes it again on SIGCONT.
void ArmTerminalSignals();
/// Puts the previous handlers back.
void DisarmTerminalSignals();
/// The bytes a dying handler writes to standard output (at most 128); safe to change at any
/// time, as the handler always sees a complete text.
void SetSignalRestoreText(std::string_view text);
/// The terminal modes a dying handler puts back on standard input; nullptr for none.
void SetSignalRestoreModes(const termios* modes);
/// True once after each SIGWINCH, and after a stop, when the screen must be drawn anew.
bool TakeResize();

}  // namespace codewash
