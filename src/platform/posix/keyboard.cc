#include "platform/posix/keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/bios_ticks.h"

namespace codewash {
namespace {

constexpr char kEscape = 0x1b;
// How long the rest of a sequence may lag behind its start: a function key arrives in one
// piece from a local terminal, but a slow line can split it.
constexpr int kSequenceGapMs = 50;

}  // namespace

std::size_t KeyPressLength(std::string_view bytes, bool more_may_come) {
  if (bytes.empty()) return 0;
  if (bytes[0] != kEscape) return 1;
  const std::size_t unfinished = more_may_come ? 0 : bytes.size();
  if (bytes.size() < 2) return unfinished;
  if (bytes[1] == kEscape) return 1;  // Escape pressed twice
  if (bytes[1] == 'O') return bytes.size() < 3 ? unfinished : 3;
  if (bytes[1] != '[') return 2;
  // The Linux console's F1 to F5: ESC [ [ letter.
  if (bytes.size() >= 3 && bytes[2] == '[') return bytes.size() < 4 ? unfinished : 4;
  // Parameter and intermediate bytes, then one final byte.
  for (std::size_t at = 2; at < bytes.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x40 && byte <= 0x7e) return at + 1;
    if (byte < 0x20 || byte > 0x3f) return at;  // broken off: the next key has begun
  }
  return unfinished;
}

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
  pending_.clear();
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
  return !pending_.empty() || key_waiting_ || Poll(0);
}

void TerminalKeyboard::TakeWaiting() {
  if (!key_waiting_) return;
  key_waiting_ = false;
  char bytes[64];
  const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (n > 0) {
    pending_.append(bytes, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    Restore();  // end of input: no key will come
  }
}

int TerminalKeyboard::ReadKey() {
  if (!KeyPressed()) return 0;
  TakeWaiting();
  std::size_t length = KeyPressLength(pending_, true);
  while (active_ && length == 0 && Poll(kSequenceGapMs)) {
    TakeWaiting();
    length = KeyPressLength(pending_, true);
  }
  if (length == 0) length = KeyPressLength(pending_, false);
  if (length == 0) return 0;
  const int key = static_cast<unsigned char>(pending_[0]);
  pending_.erase(0, length);
  return key;
}

void TerminalKeyboard::WaitUntil(std::uint64_t deadline_ns) {
  const std::uint64_t now = MonotonicNanoseconds();
  if (now >= deadline_ns) return;
  // A key already waiting does not end the wait again, or waits would spin until it is read.
  if (active_ && !key_waiting_ && pending_.empty()) {
    const std::uint64_t wait_ns = deadline_ns - now;
    Poll(static_cast<int>((wait_ns + 999999) / 1000000));
    return;
  }
  timespec deadline{static_cast<time_t>(deadline_ns / 1000000000),
                    static_cast<long>(deadline_ns % 1000000000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

}  // namespace codewash
