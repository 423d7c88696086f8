#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/screen.h"
#include "support/screen_text.h"

namespace codewash {

/// The simulated machine: in-memory files with faults injected by rule, a virtual clock that
/// moves only when the program waits, scripted keys, recorded tones, a fixed date, time and
/// environment, and the screen's cells to inspect.
class SimHost : public Host {
 public:
  enum class Op { kOpenRead, kOpenAppend, kRead, kWrite, kClose, kDelete, kCommit, kAny };

  /// Fails matching operations with `code`: the first `skip` matches pass, then `times`
  /// fail. An empty `name` matches every file; a name also matches the temporary an output
  /// of that name is written into. With `after_bytes`, a write fails once the
  /// file would grow past that size, after writing what fits (a full disk).
  struct Fault {
    Op op = Op::kAny;
    std::string name;
    int code = 70;
    int skip = 0;
    int times = 1;
    std::optional<std::size_t> after_bytes = std::nullopt;
    int seen = 0;  // matches so far
  };

  struct ToneRecord {
    int hz;
    double ticks;
    std::uint32_t start;
    friend bool operator==(const ToneRecord&, const ToneRecord&) = default;
  };

  SimHost();

  // Set-up.
  void AddFile(const std::string& name, std::string content);
  /// A device (or pipe) under `name`: an output named so is written as it is, its bytes kept
  /// in order as a file's would be; it is never replaced.
  void AddDevice(const std::string& name);
  void AddFault(Fault fault) { faults_.push_back(std::move(fault)); }
  /// A key press that becomes available at `tick`.
  void PressKeyAt(std::uint32_t tick) { keys_.push_back(tick); }
  /// `signal` asks the program to end once the clock reaches `tick`.
  void SignalAtTick(std::uint32_t tick, int signal) { signal_tick_ = tick, signal_ = signal; }
  /// `signal` asks the program to end once `operations` file operations have been made: the
  /// next file operation after them sees it.
  void SignalAfterOperations(std::size_t operations, int signal) {
    signal_operations_ = operations, signal_ = signal;
  }
  std::string date = "12-21-1994";
  std::string time = "13:05:00";
  std::vector<std::string> environment = {"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"};
  bool share_loaded = true;
  bool netware_loaded = false;
  bool terminal = true;
  /// How often a frame is due: 1 for every time the program asks.
  int frame_every = 1;
  /// Called with the screen at every Present.
  std::function<void(const Screen&)> on_present;
  Memory memory{41 * 1024, 312 * 1024, 1630};
  /// Called at every idle wait with the live screen.
  std::function<void(const Screen&)> on_idle;
  /// Keeps a copy of the first screen an idle wait shows for which `when` holds.
  void CaptureScreenWhen(std::function<bool(const Screen&)> when);
  /// The screen CaptureScreenWhen kept, if one came.
  const std::optional<Screen>& captured() const { return captured_; }

  /// Runs the whole program with the command line `tail` (split at blanks into arguments).
  int RunTail(const std::string& tail);
  /// Runs the whole program with these arguments.
  int RunArguments(const std::vector<std::string>& arguments);

  // Inspection.
  bool Exists(const std::string& name) const;
  /// The file's bytes; empty when it does not exist.
  std::string FileText(const std::string& name) const;
  const std::vector<ToneRecord>& tones() const { return tones_; }
  const std::vector<std::string>& notices() const { return notices_; }
  /// Everything written to standard output: Print texts and the standard output handle's
  /// bytes, in order.
  std::string standard_output() const { return FileText(kStandardOutputFile); }
  /// Frames presented while the screen was drawn (before DrawNothing()).
  int frames() const { return frames_; }
  bool drawing() const { return drawing_; }
  /// Every file operation so far, in order, as "OP NAME".
  const std::vector<std::string>& operations() const { return operations_; }
  /// The files (by key, as FileText takes them) that were told they take UTF-8.
  const std::vector<std::string>& utf8_outputs() const { return utf8_outputs_; }
  int open_handles() const;
  /// The screen as the last frame showed it (after the run: the final frame).
  const Screen& screen() const { return last_screen_; }
  std::string RowText(int row) const;
  const Cell& CellAt(int row, int column) const { return last_screen_.At(row, column); }
  void SetTicks(std::uint32_t ticks) { ticks_ = ticks; }

  // Host.
  int OpenForReading(const std::string& name, FileHandle* file) override;
  /// Recorded as an open for reading and its close, and fails as they would.
  int CheckReadable(const std::string& name) override;
  int OpenForAppending(const std::string& name, FileHandle* file) override;
  /// Recorded and failed as an open for appending; the file is made empty.
  int CreateForAppending(const std::string& name, FileHandle* file) override;
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override;
  /// Standard input is a pipe: it gives nothing.
  void ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                std::uint64_t* size) override;
  /// For a file's handle, not standard input's (a pipe): it shares the position and is a
  /// handle of its own to close.
  bool OpenReadAhead(FileHandle file, FileHandle* ahead) override;
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override;
  int Close(FileHandle file) override;
  int Delete(const std::string& name) override;
  /// Folders are not kept: recorded, and failed as a fault for an open for appending says.
  int MakeFolder(const std::string& name) override;
  int SameFile(const std::string& a, const std::string& b, bool* same) override;
  int MoveAside(const std::string& name, std::string* aside) override;
  /// True for a name added with AddDevice.
  bool WrittenAsItIs(const std::string& name) override;
  /// Writes land in the file named kStandardOutputFile, which faults may name.
  int OpenStandardOutput(FileHandle* file) override;
  /// Only noted: a simulated output has no terminal to show it.
  void TakeUtf8(FileHandle file) override;
  /// Reads the file named kStandardInputFile, which faults may name; missing, it is empty.
  int OpenStandardInput(FileHandle* file) override;
  /// Recorded and failed as an open for appending of `name`. A device is written as it is;
  /// otherwise the temporary is the name with "~1" (or the next free number) after it.
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) override;
  /// Recorded as "COMMIT NAME"; the temporary's bytes become the file's.
  int CommitOutput(const std::string& temporary, const std::string& name) override;
  /// Standard output as closed from the start.
  bool standard_output_closed = false;
  std::uint32_t Ticks() override { return ticks_; }
  void Idle() override;
  void StartTone(int hz, double ticks) override { tones_.push_back({hz, ticks, ticks_}); }
  bool KeyPressed() override;
  int ReadKey() override;
  std::vector<std::string> Environment() override { return environment; }
  std::string Date() override { return date; }
  std::string Time() override { return time; }
  bool ShareLoaded() override { return share_loaded; }
  bool NetWareShellLoaded() override { return netware_loaded; }
  int PendingSignal() override;
  Memory FreeMemory() override { return memory; }
  bool HasTerminal() override { return terminal; }
  void Present(const Screen& screen) override;
  /// Every `frame_every`-th question whether a frame is due says yes.
  bool FrameDue() override { return ++frame_questions_ % frame_every == 0; }
  void Finish(const Screen& screen) override;
  void Notice(std::string_view line) override { notices_.emplace_back(line); }
  void DrawNothing() override;
  void Print(std::string_view text) override { files_[Key(kStandardOutputFile)].append(text); }
  bool ErrorsToTerminal() override { return errors_to_terminal; }
  void ShowStatus(std::string_view line) override { statuses_.emplace_back(line); }
  /// Standard error is a terminal (status lines are shown).
  bool errors_to_terminal = false;
  /// Every status line shown, in order; an empty one erased the last.
  const std::vector<std::string>& statuses() const { return statuses_; }

  /// The name under which standard output is kept among the files.
  static constexpr const char* kStandardOutputFile = "<STDOUT>";
  /// The name under which standard input is kept among the files.
  static constexpr const char* kStandardInputFile = "<STDIN>";

  /// Files are found as DOS finds them: letter case and "/" against "\" do not matter.
  static std::string Key(const std::string& name);

 private:
  struct Handle {
    std::string key;
    bool writing = false;
    // Shared with the handles that read the file ahead.
    std::shared_ptr<std::size_t> position = std::make_shared<std::size_t>(0);
  };
  int Check(Op op, const std::string& key, std::size_t size = 0, std::size_t* allowed = nullptr);
  void Record(Op op, const std::string& key);

  std::map<std::string, std::string> files_;
  std::vector<std::string> devices_;
  std::map<FileHandle, Handle> handles_;
  FileHandle next_handle_ = 5;
  std::vector<Fault> faults_;
  std::vector<std::uint32_t> keys_;
  std::size_t next_key_ = 0;
  std::vector<ToneRecord> tones_;
  std::vector<std::string> notices_;
  std::vector<std::string> statuses_;
  std::vector<std::string> operations_;
  std::vector<std::string> utf8_outputs_;
  std::uint32_t ticks_ = 1000;
  long long frame_questions_ = 0;
  const Screen* live_screen_ = nullptr;
  Screen last_screen_;
  int aside_counter_ = 0;
  std::optional<Screen> captured_;
  bool drawing_ = true;
  int frames_ = 0;
  int signal_ = 0;
  std::optional<std::uint32_t> signal_tick_;
  std::optional<std::size_t> signal_operations_;
};

}  // namespace codewash
