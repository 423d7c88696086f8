#pragma once

#include <atomic>

#include "platform/host.h"
#include "platform/posix/files.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/renderer.h"

namespace codewash {

/// True when a terminal of this type can address its cursor: not for an empty or missing
/// TERM, nor for "dumb" and its kin.
bool TerminalTypeAddressesCursor(const char* term);

/// The real machine: POSIX files under DOS-style names, the monotonic clock as the BIOS
/// tick count, and the terminal behind standard output and input when there is one.
class PosixHost : public Host {
 public:
  /// Opens /dev/null on any of descriptors 0 to 2 that is closed, so no file of the run
  /// takes their place; catches the signals that end the program; and takes the terminal
  /// (keyboard modes, its signals) when standard output is one that addresses its cursor.
  PosixHost();
  /// Gives the terminal back if Finish() has not.
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  int OpenForReading(const std::string& name, FileHandle* file) override;
  int CheckReadable(const std::string& name) override;
  int OpenForAppending(const std::string& name, FileHandle* file) override;
  int CreateForAppending(const std::string& name, FileHandle* file) override;
  /// Waits for the input with poll(), so a signal ends the wait and, with a terminal, the
  /// frame that falls due meanwhile is drawn.
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override;
  void ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                std::uint64_t* size) override;
  /// A copy of a regular file's descriptor, which shares its offset.
  bool OpenReadAhead(FileHandle file, FileHandle* ahead) override;
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override;
  int Close(FileHandle file) override;
  int Delete(const std::string& name) override;
  int MakeFolder(const std::string& name) override;
  int SameFile(const std::string& a, const std::string& b, bool* same) override;
  int MoveAside(const std::string& name, std::string* aside) override;
  /// A duplicate of standard output's descriptor; kOutputClosed when it was closed at start.
  int OpenStandardOutput(FileHandle* file) override;
  void TakeUtf8(FileHandle file) override;
  /// A duplicate of standard input's descriptor; kBadFileNumber when it was closed at
  /// start.
  int OpenStandardInput(FileHandle* file) override;
  /// A terminal named as the output is written as glyphs, as standard output is.
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) override;
  int CommitOutput(const std::string& temporary, const std::string& name) override;
  void KeepFolderListings() override { files_.KeepFolderListings(); }
  std::uint32_t Ticks() override;
  /// Draws a waiting frame, then sleeps until the next tick, a key or the waiting frame's
  /// time, whichever is first.
  void Idle() override;
  /// There is no sound device: the terminal's bell rings once per tone.
  void StartTone(int hz, double ticks) override;
  bool KeyPressed() override;
  int ReadKey() override;
  std::vector<std::string> Environment() override;
  std::string Date() override;
  std::string Time() override;
  /// Always true: any number of processes may open one file here.
  bool ShareLoaded() override;
  bool NetWareShellLoaded() override;
  /// SIGINT, SIGTERM or SIGHUP once one came.
  int PendingSignal() override;
  /// See InterruptWaitingCalls().
  void InterruptWaits() override;
  /// See MeasureFreeMemory().
  Memory FreeMemory() override;
  int FreeFileHandles() override;
  bool LinksLoop(const std::string& name) override;
  bool IsFolder(const std::string& name) override;
  bool WrittenAsItIs(const std::string& name) override;
  /// See AllowedProcessors().
  unsigned Processors() override;
  /// Standard output is a terminal that addresses its cursor (see TERM), and DrawNothing()
  /// has not been called.
  bool HasTerminal() override;
  bool FrameDue() override;
  void Present(const Screen& screen) override;
  void Finish(const Screen& screen) override;
  /// Writes the line and "\n" to standard error; on a terminal its bytes show as PC glyphs.
  void Notice(std::string_view line) override;
  /// Gives back the keyboard and the signal handlers; the renderer has drawn nothing yet.
  void DrawNothing() override;
  void Print(std::string_view text) override;
  /// True: the files are plain system calls on descriptors, and without a terminal the
  /// renderer and keyboard are idle.
  bool CallableFromManyThreads() override { return true; }
  bool ErrorsToTerminal() override;
  /// A carriage return, the line as PC glyphs, and an erase to the end of the row.
  void ShowStatus(std::string_view line) override;

 private:
  void GiveBackTerminal();

  bool standard_input_closed_;   // before the next: standard input was closed at start
  bool standard_output_closed_;  // likewise standard output
  bool standard_files_open_;     // nothing may be opened before descriptors 0-2 are
  bool has_terminal_;
  PosixFiles files_;
  TerminalRenderer renderer_;
  TerminalKeyboard keyboard_;
  bool stderr_is_terminal_;
  bool stderr_utf8_;
  bool stdout_utf8_;
  // Atomic, since the files of a batch are written from several threads.
  std::atomic<FileHandle> output_to_terminal_{-1};  // standard output's handle, on a terminal
  std::atomic<FileHandle> named_terminal_{-1};      // an output the user named that is one
  // Both only while they take CP437 text: a terminal shows its bytes as PC glyphs.
};

}  // namespace codewash
