#pragma once

#include "platform/host.h"
#include "platform/windows/console.h"
#include "platform/windows/files.h"
#include "platform/windows/keyboard.h"

namespace codewash {

/// The real Windows machine: files through CreateFileW with every sharing allowed, the
/// performance counter as the BIOS tick count, local date and time from GetLocalTime, and
/// the console behind standard output and input when there is one.
class WindowsHost : public Host {
 public:
  /// Installs the Ctrl handler, and takes the console (input modes) when standard output is
  /// one.
  WindowsHost();
  /// Gives the console back if Finish() has not.
  ~WindowsHost() override;
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  int OpenForReading(const std::string& name, FileHandle* file) override;
  int CheckReadable(const std::string& name) override;
  int OpenForAppending(const std::string& name, FileHandle* file) override;
  int CreateForAppending(const std::string& name, FileHandle* file) override;
  /// A read that waits (a pipe) is cut short by Ctrl-C, through the Ctrl handler.
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override;
  void ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                std::uint64_t* size) override {
    files_.ReadLast(file, most, bytes, size);
  }
  /// A write that a Ctrl-C cut short goes on: the bytes must land before the run ends.
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override;
  int Close(FileHandle file) override;
  int Delete(const std::string& name) override;
  int MakeFolder(const std::string& name) override;
  int SameFile(const std::string& a, const std::string& b, bool* same) override;
  bool IsFolder(const std::string& name) override;
  int MoveAside(const std::string& name, std::string* aside) override;
  /// On a console the bytes show as PC glyphs; CR and LF stay line ends.
  int OpenStandardOutput(FileHandle* file) override;
  void TakeUtf8(FileHandle file) override;
  int OpenStandardInput(FileHandle* file) override;
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) override;
  int CommitOutput(const std::string& temporary, const std::string& name) override;
  std::uint32_t Ticks() override;
  /// Draws a waiting frame, then sleeps until the next tick, a key or the waiting frame's
  /// time, whichever is first.
  void Idle() override;
  /// Sounds the tone through Beep on a thread of its own, so the program goes on; nothing
  /// sounds without a console.
  void StartTone(int hz, double ticks) override;
  bool KeyPressed() override;
  int ReadKey() override;
  /// The environment strings, without the hidden "=C:=C:\..." entries DOS never had.
  std::vector<std::string> Environment() override;
  std::string Date() override;
  std::string Time() override;
  /// Always true: Windows shares files between processes.
  bool ShareLoaded() override;
  bool NetWareShellLoaded() override;
  /// 2 after Ctrl-C or Ctrl-Break, 1 after the console was closed, the user logged off or
  /// Windows shuts down.
  int PendingSignal() override;
  /// See MeasureFreeMemory().
  Memory FreeMemory() override;
  /// The processors of the process's affinity mask (of its processor group).
  unsigned Processors() override;
  /// Standard output is a console.
  bool HasTerminal() override;
  void Present(const Screen& screen) override;
  /// Never without a console.
  bool FrameDue() override;
  void Finish(const Screen& screen) override;
  /// Writes the line and CR LF to standard error; on a console its bytes show as PC glyphs.
  void Notice(std::string_view line) override;
  /// Gives the console back (colours, cursor, input modes) without drawing.
  void DrawNothing() override;
  /// Writes the bytes to standard output: on a console as its characters, else as they are.
  void Print(std::string_view text) override;
  bool ErrorsToTerminal() override;
  /// On a console: a carriage return, the line as PC glyphs, and blanks to erase the rest.
  void ShowStatus(std::string_view line) override;

 private:
  void GiveBackConsole();

  WindowsFiles files_;
  WindowsConsole console_;
  WindowsKeyboard keyboard_;
};

}  // namespace codewash
