#pragma once

#include <termios.h>

#include <cstdint>

namespace codewash {

/// The keyboard behind standard input while it is the foreground terminal: keys arrive one
/// by one without echo, and the terminal's modes come back on Restore(). Otherwise no key
/// is ever pressed.
class TerminalKeyboard {
 public:
  /// Takes over standard input when `use_terminal` and it is a terminal in the foreground.
  explicit TerminalKeyboard(bool use_terminal);
  ~TerminalKeyboard();
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  bool active() const { return active_; }
  /// True while a key waits to be read.
  bool KeyPressed();
  /// Takes the waiting key: its byte, 0 when none waits. An ESC takes the bytes that came
  /// with it too, so a function key's sequence counts as one press.
  int ReadKey();
  /// Sleeps until monotonic time `deadline_ns`, a new key or a signal, whichever is first.
  void WaitUntil(std::uint64_t deadline_ns);
  /// Puts the terminal's modes back; further keys are not taken.
  void Restore();
  /// The modes as they were before, for the signal handler; nullptr when untouched.
  const termios* saved_modes() const { return active_ ? &saved_ : nullptr; }

 private:
  bool Poll(int timeout_ms);

  bool active_ = false;
  bool key_waiting_ = false;
  termios saved_{};
};

}  // namespace codewash
