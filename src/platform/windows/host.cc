/*
 * Implements the program's machine on Windows by passing file calls to files_ and screen and key
 * calls to console_ and keyboard_. The constructor arms the end signals and registers how to
 * restore the console; Finish(), DrawNothing() and the destructor undo this. The pending end
 * signal ties the parts together: Read() and Idle() return early once it is set, while Write()
 * uses it to tell an interrupted write from a failed one. Frames and waits share one monotonic
 * clock, from which Ticks() is derived too. Notice(), ShowStatus() and Print() go straight to the
 * standard handles, past both console_ and files_.
 */
#include "platform/windows/host.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/bios_ticks.h"
#include "platform/cp437.h"
#include "platform/local_clock.h"
#include "platform/windows/memory.h"
#include "platform/windows/signals.h"

namespace codewash {
namespace {

bool IsConsole(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  // GetConsoleMode fails for files, pipes and NUL, so its success is the test for a console; the
  // mode itself is not used.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Converts in two passes, first to measure and then to fill. The explicit length means no
// terminator is counted or written. Empty text or a failed measurement gives an empty string.
std::string Narrow(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace

// keyboard_ is built from console_.active(), so console_ must stay declared before keyboard_ in
// the class: members are initialized in declaration order.
WindowsHost::WindowsHost()
    : console_(IsConsole(STD_OUTPUT_HANDLE)),
      // Keys come only with a screen to show: without one a key is never pressed.
      keyboard_(console_.active()) {
  ArmEndSignals();
  if (console_.active() || keyboard_.active()) {
    ConsoleRestore restore = console_.restore();
    // A null input marks that there is no keyboard mode to put back, as when output is a console
    // but keyboard_ is not active.
    restore.input = keyboard_.active() ? keyboard_.input() : nullptr;
    restore.input_mode = keyboard_.saved_mode();
    SetConsoleRestore(restore);
  }
}

WindowsHost::~WindowsHost() {
  GiveBackConsole();
  DisarmEndSignals();
}

// Can run twice, from Finish() or DrawNothing() and again from the destructor, so both steps must
// stand repetition.
void WindowsHost::GiveBackConsole() {
  keyboard_.Restore();
  ClearConsoleRestore();
}

int WindowsHost::OpenForReading(const std::string& name, FileHandle* file) {
  return files_.OpenForReading(name, file);
}
int WindowsHost::CheckReadable(const std::string& name) {
  return WindowsFiles::CheckReadable(name);
}
int WindowsHost::OpenForAppending(const std::string& name, FileHandle* file) {
  return files_.OpenForAppending(name, file);
}
int WindowsHost::CreateForAppending(const std::string& name, FileHandle* file) {
  return files_.CreateForAppending(name, file);
}

int WindowsHost::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  *got = 0;
  // The result looks like the end of a file: code 0 with nothing read. A caller that must tell
  // them apart has to ask PendingSignal().
  if (PendingSignal() != 0) return 0;
  const int code = files_.Read(file, buffer, capacity, got);
  // The Ctrl handler cancels a read that waits; that is no failure, the run is ending.
  return PendingSignal() != 0 && *got == 0 ? 0 : code;
}

int WindowsHost::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  *written = 0;
  // Each round resumes after the bytes that landed: if 4 of 10 land before the cancellation, the
  // next call gets data + 4 and size 6. GetLastError() must be read before any other system call
  // can overwrite it.
  while (true) {
    std::size_t landed = 0;
    const int code = files_.Write(file, data + *written, size - *written, &landed);
    *written += landed;
    // The Ctrl handler cancels a write that waits on a pipe too: the rest must still land.
    if (code == 0 || GetLastError() != ERROR_OPERATION_ABORTED || PendingSignal() == 0) {
      return code;
    }
  }
}
int WindowsHost::Close(FileHandle file) { return files_.Close(file); }
int WindowsHost::Delete(const std::string& name) { return files_.Delete(name); }
int WindowsHost::MakeFolder(const std::string& name) { return files_.MakeFolder(name); }
bool WindowsHost::IsFolder(const std::string& name) { return WindowsFiles::IsFolder(name); }

int WindowsHost::SameFile(const std::string& a, const std::string& b, bool* same) {
  return WindowsFiles::SameFile(a, b, same);
}
int WindowsHost::MoveAside(const std::string& name, std::string* aside) {
  return WindowsFiles::MoveAside(name, aside);
}

int WindowsHost::OpenStandardOutput(FileHandle* file) { return files_.OpenStandardOutput(file); }
void WindowsHost::TakeUtf8(FileHandle file) { files_.TakeUtf8(file); }
int WindowsHost::OpenStandardInput(FileHandle* file) { return files_.OpenStandardInput(file); }
int WindowsHost::OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) {
  return files_.OpenOutput(name, file, temporary);
}
int WindowsHost::CommitOutput(const std::string& temporary, const std::string& name) {
  return WindowsFiles::CommitOutput(temporary, name);
}

std::uint32_t WindowsHost::Ticks() { return TicksAt(MonotonicNanoseconds()); }

void WindowsHost::Idle() {
  // Returning at once lets the caller notice the signal instead of sleeping first.
  if (PendingSignal() != 0) return;
  const std::uint64_t now = MonotonicNanoseconds();
  console_.FlushDue(now);
  std::uint64_t deadline = NextTickAt(now);
  // A waiting frame may fall due before the next tick; the earlier time wins, and the second
  // FlushDue() then draws it with a fresh clock reading.
  if (const auto due = console_.PendingDue()) deadline = std::min(deadline, *due);
  keyboard_.WaitUntil(deadline);
  console_.FlushDue(MonotonicNanoseconds());
}

// A tick is 65536 / 1193182 s, about 54.93 ms, and adding 0.5 rounds to the nearest: 2 ticks give
// 109.85, so 110 ms. The detached thread holds copies of both numbers and never touches this
// object.
void WindowsHost::StartTone(int hz, double ticks) {
  if (!console_.active()) return;
  // Beep holds its caller for the whole tone; the program must go on meanwhile.
  const auto ms = static_cast<DWORD>(ticks * 65536 * 1000 / 1193182 + 0.5);
  if (hz < 37 || hz > 32767) return;  // what Beep can sound
  std::thread([hz, ms] { Beep(static_cast<DWORD>(hz), ms); }).detach();
}

bool WindowsHost::KeyPressed() { return keyboard_.KeyPressed(); }

int WindowsHost::ReadKey() { return keyboard_.ReadKey(); }

std::vector<std::string> WindowsHost::Environment() {
  std::vector<std::string> strings;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return strings;
  // The block is a run of terminated strings closed by an empty one; "+ 1" steps over each
  // terminator.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    if (entry[0] == L'=') continue;  // the per-drive folders cmd.exe keeps
    strings.push_back(Narrow(entry, static_cast<int>(wcslen(entry))));
  }
  FreeEnvironmentStringsW(block);
  return strings;
}

std::string WindowsHost::Date() { return LocalDate(); }

std::string WindowsHost::Time() { return LocalTime(); }

bool WindowsHost::ShareLoaded() { return true; }

bool WindowsHost::NetWareShellLoaded() { return false; }

int WindowsHost::PendingSignal() { return PendingEndSignal(); }

Host::Memory WindowsHost::FreeMemory() { return MeasureFreeMemory(); }

unsigned WindowsHost::Processors() {
  DWORD_PTR process = 0, system = 0;
  // An empty mask can come back with success when the process spans several processor groups,
  // hence the fallback to the base class.
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) {
    return Host::Processors();
  }
  unsigned count = 0;
  // Each step clears the lowest set bit, so the loop runs once per processor: 1011 becomes 1010,
  // 1000, 0, giving 3.
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

bool WindowsHost::HasTerminal() { return console_.active(); }

void WindowsHost::Present(const Screen& screen) {
  console_.Present(screen, MonotonicNanoseconds());
}

bool WindowsHost::FrameDue() {
  // Without a console there is never a frame, and the clock need not be read.
  return console_.active() && console_.FrameDue(MonotonicNanoseconds());
}

void WindowsHost::Finish(const Screen& screen) {
  // The last screen has to be drawn before the console is given back.
  console_.Finish(screen);
  GiveBackConsole();
}

void WindowsHost::Notice(std::string_view line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0, done = 0;
  if (GetConsoleMode(error, &mode)) {
    // The line may carry bytes of a user's file; a console sees only their glyphs.
    std::wstring text;
    // The unsigned type matters: bytes from 0x80 up would turn negative as a signed char and miss
    // their glyph.
    for (unsigned char byte : line) text += static_cast<wchar_t>(Cp437ToUnicode(byte));
    text += L"\r\n";
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  std::string text(line);
  text += "\r\n";
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

void WindowsHost::DrawNothing() {
  console_.GiveBack();
  GiveBackConsole();
}

bool WindowsHost::ErrorsToTerminal() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return error != nullptr && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode);
}

void WindowsHost::ShowStatus(std::string_view line) {
  if (!ErrorsToTerminal()) return;
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  // The cut keeps 79 - line.size() below from wrapping around. Text and blanks always fill 79
  // cells, so on a console of 80 or more columns the cursor stays on the row and the next carriage
  // return overwrites it.
  line = line.substr(0, 79);
  std::wstring text = L"\r";
  for (unsigned char byte : line) text += static_cast<wchar_t>(Cp437ToUnicode(byte));
  // Blanks cover a longer line shown before; an erased line leaves the cursor at its start.
  text += std::wstring(79 - line.size(), L' ');
  if (line.empty()) text += L"\r";
  DWORD done = 0;
  WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

void WindowsHost::Print(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0, done = 0;
  if (GetConsoleMode(output, &mode)) {
    // The program's own texts are ASCII: each byte is its character.
    const std::wstring wide(text.begin(), text.end());
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    return;
  }
  // WriteFile may take just part of the bytes, so the rest is offered again; stopping at done == 0
  // prevents an endless loop.
  while (!text.empty()) {
    if (!WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) ||
        done == 0) {
      return;
    }
    text.remove_prefix(done);
  }
}

}  // namespace codewash
