#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace codewash {

class Screen;

/// A file as the host hands it out; negative means none.
using FileHandle = int;

/// The failure code of an output that is closed: standard output was closed from the start,
/// or the reader of a pipe went away. It is also the exit code, as a pipe's signal gives.
inline constexpr int kOutputClosed = 141;
/// The failure code of a file number that is not open, as standard input closed from the
/// start is: there is nothing to read, which is not an empty input.
inline constexpr int kBadFileNumber = 52;

/// What the machine under the program provides. Every primitive that can fail returns the
/// program's failure code (0 on success): 53 not found, 70 denied, 61 disk full, and so on.
/// Nothing above this seam touches the operating system.
class Host {
 public:
  virtual ~Host() = default;

  // Files. Names arrive as the user typed them; the host resolves them its own way.
  /// Opens an existing file for reading.
  virtual int OpenForReading(const std::string& name, FileHandle* file) = 0;
  /// 0 when the named file could be opened for reading, else why not. Consumes nothing: a
  /// pipe or a device is only looked at, never opened, so the run can still read it once.
  virtual int CheckReadable(const std::string& name) = 0;
  /// Opens a regular file for appending, creating it when missing; no lock is taken. A pipe
  /// or a device is refused at once (75) rather than waited on.
  virtual int OpenForAppending(const std::string& name, FileHandle* file) = 0;
  /// Makes `name` a new regular file and opens it for appending. Whatever stands under the
  /// name (a file, a link) is removed first, and a link is never followed, so the bytes land
  /// under this name only; when the old entry cannot be removed, it is appended to if it is
  /// a regular file. A folder fails as an open for appending would.
  virtual int CreateForAppending(const std::string& name, FileHandle* file) = 0;
  /// Reads up to `capacity` bytes; `*got` is 0 at the end of the file. While it waits for a
  /// slow input it keeps the screen's due frame coming, and it returns at once with nothing
  /// read (code 0) when PendingSignal() is set, so callers ask that first.
  virtual int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) = 0;
  /// The last `most` bytes of a regular file (all of a shorter one) in `*bytes` and its size
  /// in `*size`, without moving where Read goes on. Nothing, and size 0, for a pipe, a device,
  /// a terminal or a file that cannot be read so: a look that cannot be had is no failure.
  virtual void ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                        std::uint64_t* size) {
    (void)file, (void)most;
    bytes->clear();
    *size = 0;
  }
  /// A second handle that reads `file` on from where it is, for another thread to read ahead
  /// while this one writes: the two share one position, and it stays open until it is closed
  /// itself, whatever becomes of `file`. False when a read of `file` may wait on another
  /// process (a pipe, a terminal, a device) or the host hands out no such handle: `file` is
  /// then read as it is.
  virtual bool OpenReadAhead(FileHandle file, FileHandle* ahead) {
    (void)file;
    *ahead = -1;
    return false;
  }
  /// Writes all bytes or fails; `*written` tells how many landed before a failure.
  virtual int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) = 0;
  /// Releases the handle, also when it reports a failure.
  virtual int Close(FileHandle file) = 0;
  virtual int Delete(const std::string& name) = 0;
  /// Makes the folder when it does not exist (its parent must); 0 also when it is one already.
  virtual int MakeFolder(const std::string& name) = 0;
  /// True in `*same` when both names lead to one existing file.
  virtual int SameFile(const std::string& a, const std::string& b, bool* same) = 0;
  /// True when an output of this name is written as it is and never replaced: a device, a
  /// pipe, a terminal, or a name for one of this process's open descriptors.
  virtual bool WrittenAsItIs(const std::string& /*name*/) { return false; }
  /// True when the name cannot be reached because its links lead round in a loop; asked
  /// only to say why an open failed.
  virtual bool LinksLoop(const std::string& /*name*/) { return false; }
  /// True when the name, its links followed, is a folder; asked only to say why an open
  /// failed.
  virtual bool IsFolder(const std::string& /*name*/) { return false; }
  /// Renames `name` to a fresh name beside it that no file has, returned in `*aside`.
  virtual int MoveAside(const std::string& name, std::string* aside) = 0;
  /// A handle that writes to standard output; closing it leaves standard output open. On a
  /// terminal the bytes show as PC glyphs, with CR and LF kept as line ends. Standard output
  /// that was closed when the program started fails with kOutputClosed.
  virtual int OpenStandardOutput(FileHandle* file) = 0;
  /// From now on `file` (standard output or an output the user named) takes the program's own
  /// UTF-8: a writer's glyphs and colour codes. A terminal then gets the bytes as they are,
  /// instead of each one as its PC glyph.
  virtual void TakeUtf8(FileHandle file) = 0;
  /// A handle that reads standard input; closing it leaves standard input open. Standard
  /// input that was closed when the program started fails with kBadFileNumber.
  virtual int OpenStandardInput(FileHandle* file) = 0;
  /// Opens an output the user named, with a link followed to its end. A regular file or a
  /// name not there yet gets a new temporary file beside it, named in `*temporary`, which
  /// receives the bytes until CommitOutput: a replaced file's permissions are taken over, a
  /// new one gets the usual ones. A device, a pipe or a terminal is opened for writing as it
  /// is (`*temporary` empty) and never removed or replaced, and a name for one of this
  /// process's open descriptors ("/dev/stdout", "/dev/fd/N") is written through that
  /// descriptor. A file the user may write in a folder they may not change gets its
  /// temporary elsewhere, whose bytes CommitOutput copies into the file itself. A folder
  /// fails with 75, a missing folder on the way with 76.
  virtual int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) = 0;
  /// Puts the closed `temporary` in the place of the output `name` (a link's end, the link
  /// kept), replacing what was there in one step, or, for a temporary kept elsewhere,
  /// copying its bytes into the file (a full disk leaves the old bytes). Delete removes a
  /// temporary not wanted.
  virtual int CommitOutput(const std::string& temporary, const std::string& name) = 0;
  /// From now on a folder read to match a name ignoring case is read once and kept, and the
  /// program's own changes are applied to what is kept: for a run that looks up many names
  /// in folders no other process changes meanwhile. A host whose names need no reading
  /// ignores it.
  virtual void KeepFolderListings() {}

  // Clock and devices.
  /// The BIOS timer tick count, 1193182/65536 ticks a second.
  virtual std::uint32_t Ticks() = 0;
  /// Waits a little: until the next tick or a key, whichever comes first.
  virtual void Idle() = 0;
  /// Starts a tone of `hz` that lasts `ticks` ticks; it sounds while the program goes on.
  virtual void StartTone(int hz, double ticks) = 0;
  virtual bool KeyPressed() = 0;
  /// Takes the pressed key off the keyboard.
  virtual int ReadKey() = 0;

  // Process.
  /// The environment strings "NAME=value", in their order.
  virtual std::vector<std::string> Environment() = 0;
  /// Today's date, "MM-DD-YYYY", local time.
  virtual std::string Date() = 0;
  /// The time of day, "HH:MM:SS", 24-hour, local time.
  virtual std::string Time() = 0;
  virtual bool ShareLoaded() = 0;
  virtual bool NetWareShellLoaded() = 0;
  /// The signal that asked the program to end (2 interrupt, 15 terminate, 1 hang-up; a
  /// console's Ctrl-C counts as 2 and its closing as 1), 0 while none came. It stays set.
  /// Waits (Idle) and reads return early once it is set.
  virtual int PendingSignal() = 0;
  /// Cuts short the file calls that other threads wait in for as long as another process
  /// likes (a pipe without a writer or a reader, a full pipe), so that they see
  /// PendingSignal(); a thread about to start one may still miss it, so a caller that waits
  /// for them calls it again while it waits. Callable from any thread, without a turn.
  virtual void InterruptWaits() {}
  /// Free memory for the out-of-memory report, in bytes.
  struct Memory {
    std::uint64_t string_space = 0;
    std::uint64_t general = 0;
    std::uint64_t stack = 0;
  };
  virtual Memory FreeMemory() = 0;
  /// How many more files this process may have open at once; a host that sets no such
  /// limit says a large number.
  virtual int FreeFileHandles() { return kManyFileHandles; }
  static constexpr int kManyFileHandles = 1 << 20;
  /// The processors the program may run on, at least 1: the default number of threads.
  virtual unsigned Processors() { return std::max(1u, std::thread::hardware_concurrency()); }

  // Presentation.
  /// True when the screen is shown to a user; without one nothing is drawn and no key comes.
  virtual bool HasTerminal() = 0;
  /// Shows the screen; the host may skip frames to keep the terminal out of the hot path.
  virtual void Present(const Screen& screen) = 0;
  /// True when a Present now would draw a frame; a host that cannot tell says true, so
  /// callers that paint only for a frame then paint for every one.
  virtual bool FrameDue() { return true; }
  /// Shows the last frame and gives the terminal back as it was.
  virtual void Finish(const Screen& screen) = 0;
  /// Writes a plain line to standard error; callers decide when a user needs one.
  virtual void Notice(std::string_view line) = 0;
  /// From now on nothing is drawn and no key is read: a terminal that was taken is given back
  /// as it was, and HasTerminal() is false. Called before anything is drawn.
  virtual void DrawNothing() = 0;
  /// Writes the program's own `text` to standard output as it is; only after DrawNothing().
  virtual void Print(std::string_view text) = 0;
  /// True when the file primitives, the clock, the date, time and environment and the
  /// pending signal may be called from several threads at once, once nothing is drawn.
  virtual bool CallableFromManyThreads() { return false; }
  /// True when standard error is a terminal, where a status line can be shown.
  virtual bool ErrorsToTerminal() = 0;
  /// Shows `line` on standard error in place of the last status line, without a line end;
  /// an empty line erases it. Only for a terminal (see ErrorsToTerminal).
  virtual void ShowStatus(std::string_view line) = 0;
};

}  // namespace codewash
