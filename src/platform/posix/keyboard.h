#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codewash {

/// How many bytes at the start of `bytes` make one key press: 1 for a plain key, the whole
/// sequence for a function key (ESC [ ... final byte, ESC O x) and 2 for an Alt key (ESC x).
/// While `more_may_come` and `bytes` holds only the start of a sequence, 0: wait for the rest.
/// Otherwise what is there counts as one press, so a lone ESC is the Escape key.
std::size_t KeyPressLength(std::string_view bytes, bool more_may_come);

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
  /// Takes the waiting key: its first byte, 0 when none waits. A function key's sequence is
  /// one press (see KeyPressLength), also when it arrives in pieces.
  int ReadKey();
  /// Sleeps until monotonic time `deadline_ns`, a new key or a signal, whichever is first.
  void WaitUntil(std::uint64_t deadline_ns);
  /// Puts the terminal's modes back; further keys are not taken.
  void Restore();
  /// The modes as they were before, for the signal handler; nullptr when untouched.
  const termios* saved_modes() const { return active_ ? &saved_ : nullptr; }

 private:
  bool Poll(int timeout_ms);
  /// Moves the bytes waiting on standard input to the end of `pending_`.
  void TakeWaiting();

  bool active_ = false;
  bool key_waiting_ = false;
  std::string pending_;  // bytes read but not yet taken as keys
  termios saved_{};
};

}  // namespace codewash
