#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "startup/file_list.h"

namespace codewash {

/// The inputs of a batch in their order, the words of its command line and then the names
/// of its list, gone through as often as the batch needs. A list that can be read only once
/// (standard input, a pipe) is kept as its bytes at the first reading; any other is read
/// afresh each time, so a list of any length takes the memory of one name.
class BatchInputs {
 public:
  /// `list` empty: only the words.
  BatchInputs(Host& host, const std::vector<std::string>& words, const std::string& list,
              bool null_separated);

  /// From the first input again; 0, or the failure code of opening the list.
  int Restart();
  /// The next input, valid until the next call; false at the end or once the list's
  /// reading failed (see code()).
  bool Next(std::string_view* name);
  /// 0, or the failure code of the list's reading.
  int code() const { return code_; }

 private:
  bool NextKept(std::string_view* name);

  const std::vector<std::string>& words_;
  const bool has_list_;
  const bool read_once_;  // the list is kept at its first reading
  const char end_;
  FileList list_;
  std::size_t word_ = 0;  // the next word
  bool kept_whole_ = false;
  std::string kept_;  // the list read once: each name followed by `end_`
  std::size_t kept_at_ = 0;
  int code_ = 0;
};

}  // namespace codewash
