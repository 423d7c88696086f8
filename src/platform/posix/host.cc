#include "platform/posix/host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios_ticks.h"
#include "platform/cp437.h"
#include "platform/local_clock.h"
#include "platform/posix/memory.h"
#include "platform/posix/processors.h"
#include "platform/posix/signals.h"

extern char** environ;

namespace codewash {
namespace {

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

// The bytes as a terminal may show them: each one as its PC glyph, except that CR and LF
// stay line ends when `keep_line_ends`.
std::string TerminalText(std::string_view bytes, bool utf8, bool keep_line_ends) {
  std::string text;
  text.reserve(bytes.size());
  for (unsigned char byte : bytes) {
    if (keep_line_ends && (byte == '\r' || byte == '\n')) {
      text += static_cast<char>(byte);
    } else if (utf8) {
      text += Cp437ToUtf8(byte);
    } else {
      text += Cp437ToAscii(byte);
    }
  }
  return text;
}

// A closed standard descriptor would be taken by the next file opened, and the program's
// messages would land in the work file or the log.
bool OpenMissingStandardFiles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      dup2(opened, fd);
      ::close(opened);
    }
  }
  return true;
}

}  // namespace

bool TerminalTypeAddressesCursor(const char* term) {
  return term != nullptr && *term != '\0' && std::strncmp(term, "dumb", 4) != 0;
}

PosixHost::PosixHost()
    : standard_input_closed_(fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF),
      standard_output_closed_(fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF),
      standard_files_open_(OpenMissingStandardFiles()),
      has_terminal_(isatty(STDOUT_FILENO) != 0 && TerminalTypeAddressesCursor(std::getenv("TERM"))),
      renderer_(has_terminal_),
      // Keys come only with a screen to show: without one a key is never pressed.
      keyboard_(has_terminal_),
      stderr_is_terminal_(isatty(STDERR_FILENO) != 0),
      stderr_utf8_(stderr_is_terminal_ && LocaleIsUtf8()),
      stdout_utf8_(isatty(STDOUT_FILENO) != 0 && LocaleIsUtf8()) {
  FitAllocatorToMemoryLimits();
  ArmEndSignals();
  if (renderer_.active() || keyboard_.active()) {
    SetSignalRestoreModes(keyboard_.saved_modes());
    ArmTerminalSignals();
  }
}

PosixHost::~PosixHost() {
  GiveBackTerminal();
  DisarmEndSignals();
}

void PosixHost::GiveBackTerminal() {
  keyboard_.Restore();
  SetSignalRestoreModes(nullptr);
  DisarmTerminalSignals();
}

int PosixHost::OpenForReading(const std::string& name, FileHandle* file) {
  return files_.OpenForReading(name, file);
}
int PosixHost::CheckReadable(const std::string& name) { return files_.CheckReadable(name); }
int PosixHost::OpenForAppending(const std::string& name, FileHandle* file) {
  return files_.OpenForAppending(name, file);
}
int PosixHost::CreateForAppending(const std::string& name, FileHandle* file) {
  return files_.CreateForAppending(name, file);
}

int PosixHost::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  *got = 0;
  // A regular file answers at once; a pipe or a terminal may keep the program waiting, and
  // then a signal must still end it and the screen must still show what was done.
  while (PendingEndSignal() == 0) {
    pollfd fds[2] = {{file, POLLIN, 0}, {EndSignalFd(), POLLIN, 0}};
    int timeout_ms = -1;
    if (const auto due = renderer_.PendingDue()) {
      const std::uint64_t now = MonotonicNanoseconds();
      timeout_ms = *due > now ? static_cast<int>((*due - now + 999999) / 1000000) : 0;
    }
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0 && errno != EINTR) break;  // no poll for this file: just read it
    if (ready > 0 && fds[0].revents != 0) break;
    renderer_.FlushDue(MonotonicNanoseconds());
  }
  if (PendingEndSignal() != 0) return 0;
  return files_.Read(file, buffer, capacity, got);
}
void PosixHost::ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                         std::uint64_t* size) {
  files_.ReadLast(file, most, bytes, size);
}
bool PosixHost::OpenReadAhead(FileHandle file, FileHandle* ahead) {
  return files_.OpenReadAhead(file, ahead);
}
int PosixHost::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  if (file != output_to_terminal_ && file != named_terminal_) {
    return files_.Write(file, data, size, written);
  }
  // A user's bytes never reach a terminal raw; what was handed over counts as written.
  std::size_t shown = 0;
  const bool utf8 = file == named_terminal_ ? LocaleIsUtf8() : stdout_utf8_;
  const std::string text = TerminalText({data, size}, utf8, true);
  const int code = files_.Write(file, text.data(), text.size(), &shown);
  *written = code == 0 ? size : 0;
  return code;
}
int PosixHost::Close(FileHandle file) {
  FileHandle closed = file;
  output_to_terminal_.compare_exchange_strong(closed, -1);
  closed = file;
  named_terminal_.compare_exchange_strong(closed, -1);
  return files_.Close(file);
}
int PosixHost::Delete(const std::string& name) { return files_.Delete(name); }
int PosixHost::MakeFolder(const std::string& name) { return files_.MakeFolder(name); }
int PosixHost::SameFile(const std::string& a, const std::string& b, bool* same) {
  return files_.SameFile(a, b, same);
}
int PosixHost::MoveAside(const std::string& name, std::string* aside) {
  return files_.MoveAside(name, aside);
}

int PosixHost::OpenStandardOutput(FileHandle* file) {
  *file = -1;
  // The /dev/null put there at start would take the text and report success.
  if (standard_output_closed_) return kOutputClosed;
  if (const int code = files_.OpenStandardOutput(file)) return code;
  if (isatty(STDOUT_FILENO)) output_to_terminal_ = *file;
  return 0;
}

void PosixHost::TakeUtf8(FileHandle file) {
  // Its bytes are glyphs already: a terminal shows them as they come.
  FileHandle mapped = file;
  output_to_terminal_.compare_exchange_strong(mapped, -1);
  mapped = file;
  named_terminal_.compare_exchange_strong(mapped, -1);
}

int PosixHost::OpenStandardInput(FileHandle* file) {
  *file = -1;
  // The /dev/null put there at start would read as an empty input and the run succeed.
  if (standard_input_closed_) return kBadFileNumber;
  return files_.OpenStandardInput(file);
}

int PosixHost::OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) {
  if (const int code = files_.OpenOutput(name, file, temporary)) return code;
  if (isatty(*file)) named_terminal_ = *file;
  return 0;
}

int PosixHost::CommitOutput(const std::string& temporary, const std::string& name) {
  return files_.CommitOutput(temporary, name);
}

std::uint32_t PosixHost::Ticks() { return TicksAt(MonotonicNanoseconds()); }

void PosixHost::Idle() {
  const std::uint64_t now = MonotonicNanoseconds();
  renderer_.FlushDue(now);
  std::uint64_t deadline = NextTickAt(now);
  if (const auto due = renderer_.PendingDue()) deadline = std::min(deadline, *due);
  keyboard_.WaitUntil(deadline);
  renderer_.FlushDue(MonotonicNanoseconds());
}

void PosixHost::StartTone(int, double) { renderer_.Bell(); }

bool PosixHost::KeyPressed() { return keyboard_.KeyPressed(); }

int PosixHost::ReadKey() { return keyboard_.ReadKey(); }

std::vector<std::string> PosixHost::Environment() {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    strings.emplace_back(*entry);
  }
  return strings;
}

std::string PosixHost::Date() { return LocalDate(); }

std::string PosixHost::Time() { return LocalTime(); }

bool PosixHost::ShareLoaded() { return true; }

bool PosixHost::NetWareShellLoaded() { return false; }

int PosixHost::PendingSignal() { return PendingEndSignal(); }

void PosixHost::InterruptWaits() { InterruptWaitingCalls(); }

Host::Memory PosixHost::FreeMemory() { return MeasureFreeMemory(); }

int PosixHost::FreeFileHandles() { return PosixFiles::FreeHandles(); }

bool PosixHost::LinksLoop(const std::string& name) { return files_.LinksLoop(name); }

bool PosixHost::IsFolder(const std::string& name) { return files_.IsFolder(name); }

bool PosixHost::WrittenAsItIs(const std::string& name) { return files_.WrittenAsItIs(name); }

unsigned PosixHost::Processors() { return AllowedProcessors(); }

bool PosixHost::HasTerminal() { return has_terminal_; }

void PosixHost::Present(const Screen& screen) {
  if (renderer_.active()) renderer_.Present(screen, MonotonicNanoseconds());
}

bool PosixHost::FrameDue() {
  // Without a terminal there is never a frame, and the clock need not be read.
  return renderer_.active() && renderer_.FrameDue(MonotonicNanoseconds());
}

void PosixHost::Finish(const Screen& screen) {
  renderer_.Finish(screen);
  GiveBackTerminal();
}

void PosixHost::Notice(std::string_view line) {
  // The line may carry bytes of a user's file; a terminal sees only their glyphs.
  std::string text =
      stderr_is_terminal_ ? TerminalText(line, stderr_utf8_, false) : std::string(line);
  text += '\n';
  WriteAll(STDERR_FILENO, text);
}

void PosixHost::DrawNothing() {
  has_terminal_ = false;
  renderer_.GiveBack();
  GiveBackTerminal();
}

void PosixHost::Print(std::string_view text) { WriteAll(STDOUT_FILENO, std::string(text)); }

bool PosixHost::ErrorsToTerminal() { return stderr_is_terminal_; }

void PosixHost::ShowStatus(std::string_view line) {
  if (!stderr_is_terminal_) return;
  // Kept short of the last column, so the terminal never wraps it onto a second row.
  WriteAll(STDERR_FILENO, "\r" + TerminalText(line.substr(0, 79), stderr_utf8_, false) + "\x1b[K");
}

}  // namespace codewash
