#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace codewash {

/// The name as Windows takes it: the bytes read in the ANSI code page, as the command line
/// arrived, and "/" turned into "\" so both separate folders as they did under DOS.
std::wstring WindowsPath(const std::string& name);

/// The Windows machine's file primitives over CreateFileW, in binary (no CR LF translation)
/// and sharing read, write and delete with every other process. Every failure returns the
/// program's failure code for GetLastError, 0 on success.
class WindowsFiles {
 public:
  WindowsFiles() = default;
  /// Closes the handles still open.
  ~WindowsFiles();
  WindowsFiles(const WindowsFiles&) = delete;
  WindowsFiles& operator=(const WindowsFiles&) = delete;

  /// Opens an existing file for reading; a folder is refused with 75, not as a denial.
  int OpenForReading(const std::string& name, FileHandle* file);
  /// 0 when the named file could be opened for reading, else why not. A pipe or a device is
  /// only looked at (opened without any access), so nothing is taken from it.
  static int CheckReadable(const std::string& name);
  /// Opens for appending, creating the file when missing; every write lands at the end. A
  /// pipe or a device is refused at once with 75.
  int OpenForAppending(const std::string& name, FileHandle* file);
  /// Makes `name` a new file and opens it for appending: whatever stands under the name (a
  /// file, a link) is deleted first, and a link is never followed. When the old entry cannot
  /// be deleted, it is appended to if it is a plain file; a folder fails with 75.
  int CreateForAppending(const std::string& name, FileHandle* file);
  /// A handle that writes to standard output; closing it leaves standard output open. On a
  /// console the bytes show as PC glyphs, with CR and LF kept as line ends. No standard
  /// output at all fails with kOutputClosed.
  int OpenStandardOutput(FileHandle* file);
  /// From now on the bytes written to `file` are the program's own UTF-8: a console shows
  /// them as they are, its colour codes as colours (or left out where it cannot show them).
  void TakeUtf8(FileHandle file);
  /// A handle that reads standard input; closing it leaves standard input open.
  int OpenStandardInput(FileHandle* file);
  /// Opens the output `name` as Host::OpenOutput describes: a device (NUL, CON) or a pipe is
  /// written as it is; a plain file or a new name gets a temporary "~NAME.<n>.tmp" beside
  /// the link's end, made with CREATE_NEW and the old file's hidden, system and archive
  /// attributes. A link that leads nowhere is refused rather than replaced.
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary);
  /// Moves `temporary` over the end of the links from `name` (MoveFileExW, replacing).
  static int CommitOutput(const std::string& temporary, const std::string& name);
  /// Reads up to `capacity` bytes; `*got` is 0 at the end of the file.
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got);
  /// The last `most` bytes of a disk file and its size; nothing for any other handle.
  void ReadLast(FileHandle file, std::size_t most, std::string* bytes, std::uint64_t* size);
  /// Writes every byte or fails; `*written` counts the bytes that landed before the failure.
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written);
  /// Releases the handle, also when the system reports a failure.
  int Close(FileHandle file);
  /// Deletes the file; a folder is refused with 75.
  int Delete(const std::string& name);
  /// Makes the folder; an existing folder is fine.
  static int MakeFolder(const std::string& name);
  /// True in `*same` when both names lead to one existing file (volume and file ID);
  /// false when either is missing.
  static int SameFile(const std::string& a, const std::string& b, bool* same);
  /// True when `name` is a folder.
  static bool IsFolder(const std::string& name);
  /// Renames `name` to "<name>.ASIDE<n>" for the smallest n that no entry has; the rename
  /// never replaces an existing file.
  static int MoveAside(const std::string& name, std::string* aside);

 private:
  struct Entry {
    void* handle = nullptr;  // null: a free slot
    bool borrowed = false;   // standard output: never closed here
    bool console = false;    // writes go to a console as glyphs
    bool utf8 = false;       // the program's own UTF-8, shown as it is
    std::string pending;     // a UTF-8 sequence cut off by the last write
  };
  int Open(const std::string& name, unsigned long access, unsigned long disposition,
           unsigned long flags, bool disk_only, FileHandle* file);
  FileHandle Add(Entry entry);
  const Entry* Get(FileHandle file) const;

  // The program's handles are small numbers: indexes into this table.
  std::vector<Entry> entries_;
};

}  // namespace codewash
