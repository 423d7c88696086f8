#pragma once

#include <termios.h>

#include <string_view>

namespace codewash {

// The program's signals: those that ask it to end, and giving the terminal back when one
// ends it at once. Signal handlers can reach only process-wide state, so this is the one
// place that keeps some; it holds nothing of a run.

/// Catches SIGINT, SIGTERM and SIGHUP (those not ignored) so that they only ask the program
/// to end: PendingEndSignal() tells which, and EndSignalFd() becomes readable. A second one
/// while the first is still pending removes the noted temporaries, gives the terminal back
/// and dies of it, for a program stuck where it cannot look. The other signals that would
/// kill the program (SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF,
/// SIGVTALRM, SIGXCPU; those not ignored) do the same at once. SIGXFSZ (when at its
/// default) is ignored, so that a write past a file-size limit fails with EFBIG rather than
/// killing the program. SIGURG becomes InterruptWaitingCalls()'s.
void ArmEndSignals();
/// Puts the previous handlers back and closes the descriptor.
void DisarmEndSignals();
/// The first end signal caught, 0 while none came.
int PendingEndSignal();
/// A descriptor that turns readable when an end signal comes, for poll(); -1 when unarmed.
int EndSignalFd();

/// While one lives, the thread's system call that may wait on another process (a pipe's
/// open, a write to a full pipe) can be cut short by InterruptWaitingCalls(): it fails with
/// EINTR, and the caller looks at PendingEndSignal() before it tries again.
class InterruptibleCall {
 public:
  InterruptibleCall();
  ~InterruptibleCall();
  InterruptibleCall(const InterruptibleCall&) = delete;
  InterruptibleCall& operator=(const InterruptibleCall&) = delete;
};
/// Cuts short the calls other threads wait in under an InterruptibleCall. A thread between
/// its look at the flag and its call misses it: a caller waiting for them calls again.
void InterruptWaitingCalls();

/// Notes SIGWINCH for TakeResize(), and on SIGTSTP (Ctrl-Z) gives the terminal back while
/// stopped and takes it again on SIGCONT. (A signal that kills gives the terminal back from
/// ArmEndSignals() on.)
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
