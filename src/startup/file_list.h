#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace codewash {

/// The names listed in the file `list` ("-": standard input), one at a time: one a line, or
/// with `null_separated` each ended by a NUL byte, as find -print0 writes them; a name is
/// taken as it stands (it may carry its own ";" option words), and empty ones are skipped.
/// Only the name being read is held, so a list of any length takes the same memory.
class FileList {
 public:
  FileList(Host& host, std::string list, bool null_separated);
  ~FileList();
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;

  /// Opens the list, from its start; the failure code, or 0.
  int Open();
  /// The next name, valid until the next call; false at the end, or once the reading failed
  /// (see code()). The list is closed at its end.
  bool Next(std::string_view* name);
  /// 0, or the failure code of the reading or of the closing.
  int code() const { return code_; }

 private:
  void ReadMore();
  void Close();

  Host& host_;
  const std::string list_;
  const char end_;
  FileHandle file_ = -1;
  std::string buffer_;  // the bytes read and not taken yet, from `start_` on
  std::size_t start_ = 0;
  bool at_end_ = false;
  int code_ = 0;
};

/// Appends every name of the list to `names`; 0, or the failure code of the reading.
int ReadFileList(Host& host, const std::string& list, bool null_separated,
                 std::vector<std::string>* names);

}  // namespace codewash
