#pragma once

#include <cstdint>

namespace codewash {

/// The console's keyboard behind standard input: keys arrive one by one without echo or
/// line editing, and the input modes come back on Restore(). Ctrl-C still reaches the Ctrl
/// handler. Without a console no key is ever pressed.
class WindowsKeyboard {
 public:
  /// Takes over the console input when `use_console` and standard input is one.
  explicit WindowsKeyboard(bool use_console);
  ~WindowsKeyboard();
  WindowsKeyboard(const WindowsKeyboard&) = delete;
  WindowsKeyboard& operator=(const WindowsKeyboard&) = delete;

  bool active() const { return active_; }
  void* input() const { return input_; }
  unsigned long saved_mode() const { return saved_mode_; }
  /// True while a key press waits to be read. Key releases, Shift, Ctrl and Alt on their
  /// own, mouse and focus events are no key presses and are dropped.
  bool KeyPressed();
  /// Takes the waiting key: its character's byte (the low byte of the Unicode character), 0
  /// for a key without one (an arrow or function key) and when none waits.
  int ReadKey();
  /// Sleeps until monotonic time `deadline_ns` or input arrives, whichever is first.
  void WaitUntil(std::uint64_t deadline_ns);
  /// Puts the input modes back; further keys are not taken.
  void Restore();

 private:
  bool active_ = false;
  void* input_ = nullptr;
  unsigned long saved_mode_ = 0;
};

}  // namespace codewash
