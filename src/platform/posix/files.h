#pragma once

#include <cstddef>
#include <string>

#include "platform/host.h"
#include "platform/posix/dos_names.h"

namespace codewash {

/// The real machine's file primitives. Names are DOS-style (see ResolveDosName); every
/// failure returns the program's failure code for errno, 0 on success. A handle is the
/// descriptor itself, so the class holds only the folder listings it may keep for the name
/// lookup; it has the Windows host's shape.
class PosixFiles {
 public:
  /// Opens an existing file for reading; a folder is refused with 75.
  int OpenForReading(const std::string& name, FileHandle* file);
  /// 0 when the file could be opened for reading. A regular file is opened and closed again;
  /// a pipe or device is only looked at (its type and the access rights), so nothing is
  /// taken from it and a pipe without a writer does not hold the check up.
  int CheckReadable(const std::string& name);
  /// Opens a regular file for appending, creating it (mode 0666 less the umask) when
  /// missing; no lock. A pipe or device is refused with 75 and never waited on.
  int OpenForAppending(const std::string& name, FileHandle* file);
  /// Removes whatever entry has the name (file or link), then creates the file afresh with
  /// O_EXCL and O_NOFOLLOW, removing again when another process got there in between. When
  /// the entry cannot be removed, a regular file there (never a link) is appended to.
  int CreateForAppending(const std::string& name, FileHandle* file);
  /// A new descriptor for standard output, so that closing it leaves standard output open.
  int OpenStandardOutput(FileHandle* file);
  /// A new descriptor for standard input, so that closing it leaves standard input open.
  int OpenStandardInput(FileHandle* file);
  /// Reads up to `capacity` bytes; `*got` is 0 at the end of the file.
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got);
  void ReadLast(FileHandle file, std::size_t most, std::string* bytes, std::uint64_t* size);
  /// A copy of the descriptor of a regular file, whose reads never wait: the copy shares its
  /// offset. False for anything else, or when no descriptor is left.
  bool OpenReadAhead(FileHandle file, FileHandle* ahead);
  /// Writes every byte or fails; `*written` counts the bytes that landed before the failure.
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written);
  int Close(FileHandle file);
  int Delete(const std::string& name);
  /// mkdir with mode 0777 less the umask; an existing folder (also through a link) is fine.
  int MakeFolder(const std::string& name);
  /// True in `*same` when both names lead to one existing file; false when either is
  /// missing.
  int SameFile(const std::string& a, const std::string& b, bool* same);
  /// Renames `name` to "<name>.ASIDE<n>" for the smallest n that no entry has; never
  /// replaces an existing file.
  int MoveAside(const std::string& name, std::string* aside);
  /// Opens the output `name` as Host::OpenOutput describes. The temporary is made beside the
  /// link's end with O_EXCL and O_NOFOLLOW; a replaced file's owner and mode are carried
  /// over (the owner as far as the system lets). A FIFO waits for its reader, as a shell's
  /// redirection does, unless an end signal comes. A name for one of this process's open
  /// descriptors that is open for writing is written through a copy of that descriptor.
  /// When the folder denies the temporary but the file may be written, the temporary is
  /// made in TMPDIR (else /tmp) instead.
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary);
  /// Renames `temporary` over the end of the links from `name`; a temporary in another
  /// folder is copied into that file instead, which keeps its place, owner and mode.
  int CommitOutput(const std::string& temporary, const std::string& name);
  /// True for a device, a pipe, a socket, a terminal, or a name for an open descriptor of
  /// this process ("/dev/stdout", "/dev/fd/N", "/proc/self/fd/N").
  bool WrittenAsItIs(const std::string& name);
  /// True when following the links of `name` (or of a folder on its way) never ends.
  bool LinksLoop(const std::string& name);
  /// True when `name`, its links followed, is a folder.
  bool IsFolder(const std::string& name);
  /// The descriptors this process may still open: its limit less those open now.
  static int FreeHandles();
  /// See Host::KeepFolderListings.
  void KeepFolderListings() { names_.KeepListings(); }
  /// How many times a folder was read to match a name.
  std::size_t folder_readings() const { return names_.readings(); }

 private:
  DosNames names_;
};

}  // namespace codewash
