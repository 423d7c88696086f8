#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/bios_ticks.h"

namespace codewash {

TerminalKeyboard::TerminalKeyboard(bool use_terminal) {
  // A background job that changed the modes would be stopped by SIGTTOU, and one that read
  // would be stopped by SIGTTIN: only the foreground process takes the keyboard.
  if (!use_terminal || !isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios modes = saved_;
  modes.c_lflag &= ~(ICANON | ECHO);  // ISIG stays: Ctrl-C still interrupts
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  active_ = tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0;
}

TerminalKeyboard::~TerminalKeyboard() { Restore(); }

void TerminalKeyboard::Restore() {
  if (!active_) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  active_ = false;
  key_waiting_ = false;
}

bool TerminalKeyboard::Poll(int timeout_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) > 0) {
    if (input.revents & POLLIN) {
      key_waiting_ = true;
    } else if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      Restore();  // the terminal has gone: no key will come
    }
  }
  return key_waiting_;
}

bool TerminalKeyboard::KeyPressed() {
  if (!active_) return false;
  return key_waiting_ || Poll(0);
}

int TerminalKeyboard::ReadKey() {
  if (!KeyPressed()) return 0;
  key_waiting_ = false;
  unsigned char key = 0;
  const ssize_t n = ::read(STDIN_FILENO, &key, 1);
  if (n <= 0) {
    if (n == 0 || errno != EINTR) Restore();  // end of input: no key will come
    return 0;
  }
  // A function key arrives as ESC and the rest of its sequence at once: one press.
  if (key == 0x1b) {
    unsigned char rest[32];
    while (Poll(0)) {
      key_waiting_ = false;
      if (::read(STDIN_FILENO, rest, sizeof rest) <= 0) break;
    }
  }
  return key;
}

void TerminalKeyboard::WaitUntil(std::uint64_t deadline_ns) {
  const std::uint64_t now = MonotonicNanoseconds();
  if (now >= deadline_ns) return;
  // A key already waiting does not end the wait again, or waits would spin until it is read.
  if (active_ && !key_waiting_) {
    const std::uint64_t wait_ns = deadline_ns - now;
    Poll(static_cast<int>((wait_ns + 999999) / 1000000));
    return;
  }
  timespec deadline{static_cast<time_t>(deadline_ns / 1000000000),
                    static_cast<long>(deadline_ns % 1000000000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

}  // namespace codewash
