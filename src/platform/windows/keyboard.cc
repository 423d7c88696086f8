#include "platform/windows/keyboard.h"

#include <windows.h>

#include "platform/bios_ticks.h"

namespace codewash {
namespace {

// A DOS program saw a key only when the BIOS put one in its buffer: modifier keys alone
// and lock keys never did.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

}  // namespace

WindowsKeyboard::WindowsKeyboard(bool use_console) {
  if (!use_console) return;
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE || !GetConsoleMode(input_, &mode)) {
    return;
  }
  saved_mode_ = mode;
  // ENABLE_PROCESSED_INPUT stays: Ctrl-C still goes to the Ctrl handler, not to the keys.
  mode &= ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT);
  mode |= ENABLE_PROCESSED_INPUT;
  active_ = SetConsoleMode(input_, mode) != 0;
}

WindowsKeyboard::~WindowsKeyboard() { Restore(); }

void WindowsKeyboard::Restore() {
  if (!active_) return;
  SetConsoleMode(input_, saved_mode_);
  active_ = false;
}

bool WindowsKeyboard::KeyPressed() {
  if (!active_) return false;
  while (true) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!PeekConsoleInputW(input_, &record, 1, &count)) {
      Restore();  // the console has gone: no key will come
      return false;
    }
    if (count == 0) return false;
    if (IsKeyPress(record)) return true;
    ReadConsoleInputW(input_, &record, 1, &count);  // not a key press: drop it
  }
}

int WindowsKeyboard::ReadKey() {
  if (!KeyPressed()) return 0;
  INPUT_RECORD record{};
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, &record, 1, &count) || count == 0) return 0;
  return record.Event.KeyEvent.uChar.UnicodeChar & 0xFF;
}

void WindowsKeyboard::WaitUntil(std::uint64_t deadline_ns) {
  const std::uint64_t now = MonotonicNanoseconds();
  if (deadline_ns <= now) return;
  const auto timeout_ms = static_cast<DWORD>((deadline_ns - now + 999999) / 1000000);
  // Input that is no key press (a release, the mouse) is dropped first, or it would end
  // every wait at once.
  if (active_ && !KeyPressed()) {
    WaitForSingleObject(input_, timeout_ms);
    return;
  }
  Sleep(timeout_ms);
}

}  // namespace codewash
