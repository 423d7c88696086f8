#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace codewash {

struct Run;

/// The program's open files, above the seam: buffered reading and writing, so the host sees
/// large blocks, and one place that can close everything when the program ends.
class Files {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  struct OpenFile {
    FileHandle handle = -1;
    std::vector<char> in;  // read buffer
    std::size_t in_pos = 0, in_end = 0;
    bool at_eof = false;  // the host has no more bytes
    std::string out;      // bytes not yet handed to the host
    bool write_failed = false;
    bool line_feed = false;  // the bytes read so far hold a line feed...
    bool cr_lf = false;      // ...and a CR LF; looked for only until one is seen
  };

  /// Registers a host handle; returns the program's id for it.
  int Add(FileHandle handle);
  OpenFile* Get(int id);
  void Remove(int id);
  std::vector<int> Ids() const;

 private:
  std::vector<OpenFile> files_;
};

/// True when the bytes read from the file so far hold line feeds but no CR LF.
bool ReadOnlyBareLineFeeds(Run& run, int file);
/// Opens an existing file for reading; failures go to the armed handler.
int OpenForReading(Run& run, const std::string& name);
/// Creates the file afresh (see Host::CreateForAppending) and opens it for appending;
/// failures go to the armed handler.
int CreateForAppending(Run& run, const std::string& name);
/// True when no line is left: the physical end of the file or a Ctrl-Z ahead.
bool AtEndOfInput(Run& run, int file);
/// Reads the next line: a CR ends it and an LF right after belongs to it; any other LF stays,
/// as does a CR right after such an LF (unless a bare LF ends lines, as the port's option
/// asks); NULs are dropped; Ctrl-Z or the end of file ends it.
void ReadLine(Run& run, int file, std::string& line);
/// Reads up to `capacity` bytes as the host hands them into `*got`: 0 at the end of the file,
/// or when a signal cut the read short (the caller asks the host which). Returns the failure
/// code unhandled, so the caller can first finish the lines it has; it then hands the code
/// to HandleFailure and reads again if that returns.
int ReadBlock(Run& run, int file, char* buffer, std::size_t capacity, std::size_t* got);
/// What the reads of a file have shown, kept apart by a thread that reads the file ahead
/// through a handle of its own (see Host::OpenReadAhead) until the file takes it in.
struct ReadNotes {
  bool at_eof = false;
  bool line_feed = false;
  bool cr_lf = false;
};
/// A handle that reads the file on from where its reading is, for a thread of its own to
/// read it ahead (see Host::OpenReadAhead); -1 when the file is to be read as it is, also
/// when the handle would take one of the last few a failure may need.
FileHandle OpenReadAhead(Run& run, int file);
/// The notes of the file's reads so far, for reads apart to go on from.
ReadNotes NotesOfReads(Run& run, int file);
/// Reads as ReadBlock does, on any thread: the host's read through `ahead` alone, what it
/// shows noted in `notes` instead of the file.
int ReadBlockApart(Host& host, FileHandle ahead, ReadNotes& notes, char* buffer,
                   std::size_t capacity, std::size_t* got);
/// Takes in what reads apart noted, as if the file had made them.
void TakeReadNotes(Run& run, int file, const ReadNotes& notes);
/// The last `most` bytes of a regular file and its size, where the reading goes on unmoved;
/// nothing and 0 for a pipe or a device (see Host::ReadLast).
void ReadLastBytes(Run& run, int file, std::size_t most, std::string* bytes, std::uint64_t* size);
/// Appends `bytes` to the file's buffer, handing full blocks to the host.
void WriteBytes(Run& run, int file, std::string_view bytes);
/// Appends `text` and a CR LF to the file's buffer, handing full blocks to the host.
void WriteLine(Run& run, int file, std::string_view text);
/// Hands buffered bytes to the host; failures go to the armed handler.
void FlushFile(Run& run, int file);
/// Flushes and closes one file.
void CloseFile(Run& run, int file);
/// Flushes and closes every open file; failures go to the armed handler.
void CloseAllFiles(Run& run);
/// Hands every file's buffered output to the host now, ignoring failures; a file whose
/// writing failed is not tried again.
void HandOverAllOutput(Run& run);
/// Closes every open file as the program ends: buffered output is handed over once more
/// unless writing that file already failed, and further failures are ignored.
void AbandonAllFiles(Run& run);

}  // namespace codewash
