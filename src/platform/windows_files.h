#pragma once

#include <cstddef>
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
  /// Opens for appending, creating the file when missing; every write lands at the end.
  int OpenForAppending(const std::string& name, FileHandle* file);
  /// Reads up to `capacity` bytes; `*got` is 0 at the end of the file.
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got);
  /// Writes every byte or fails; `*written` counts the bytes that landed before the failure.
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written);
  /// Releases the handle, also when the system reports a failure.
  int Close(FileHandle file);
  /// Deletes the file; a folder is refused with 75.
  int Delete(const std::string& name);
  /// True in `*same` when both names lead to one existing file (volume and file ID);
  /// false when either is missing.
  static int SameFile(const std::string& a, const std::string& b, bool* same);
  /// Renames `name` to "<name>.ASIDE<n>" for the smallest n that no entry has; the rename
  /// never replaces an existing file.
  static int MoveAside(const std::string& name, std::string* aside);

 private:
  int Open(const std::string& name, unsigned long access, unsigned long disposition,
           FileHandle* file);
  void* Get(FileHandle file) const;

  // The program's handles are small numbers: indexes into this table of system handles.
  std::vector<void*> handles_;
};

}  // namespace codewash
