#pragma once

#include <termios.h>

#include <string_view>

namespace codewash {

// Giving the terminal back when a signal ends the program. Signal handlers can reach only
// process-wide state, so this is the one place that keeps some; it holds nothing of a run.

/// Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT (those not ignored) to restore the
/// terminal and then die of the signal as usual, and notes SIGWINCH for TakeResize().
void ArmTerminalSignals();
/// Puts the previous handlers back.
void DisarmTerminalSignals();
/// The bytes a dying handler writes to standard output (at most 128); safe to change at any
/// time, as the handler always sees a complete text.
void SetSignalRestoreText(std::string_view text);
/// The terminal modes a dying handler puts back on standard input; nullptr for none.
void SetSignalRestoreModes(const termios* modes);
/// True once after each SIGWINCH.
bool TakeResize();

}  // namespace codewash
