#pragma once

#include <termios.h>

#include <string_view>

namespace codewash {

// Giving the terminal back when a signal ends the program. Signal handlers can reach only
// process-wide state, so this is the one place that keeps some; it holds nothing of a run.

/// Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT (those not ignored) to restore the
/// terminal and then die of the signal as usual, notes SIGWINCH for TakeResize(), and on
/// SIGTSTP (Ctrl-Z) gives the terminal back while stopped and takes it again on SIGCONT.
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
