/*
 * Cuts a list of names out of large reads without loading the list whole. Open must come first;
 * Next then looks for the end byte in buffer_, calls ReadMore when none is left, and ReadMore
 * closes the file at its end or on a failure. Both ends make Next return false, so callers ask
 * code() which it was, as ReadFileList does.
 */
#include "startup/file_list.h"

#include <iterator>
#include <utility>

#include "runtime/port_options.h"

namespace codewash {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

FileList::FileList(Host& host, std::string list, bool null_separated)
    : host_(host), list_(std::move(list)), end_(null_separated ? '\0' : '\n') {}

FileList::~FileList() { Close(); }

int FileList::Open() {
  Close();
  buffer_.clear();
  start_ = 0;
  at_end_ = false;
  code_ = list_ == kStandardInput ? host_.OpenStandardInput(&file_)
                                  : host_.OpenForReading(list_, &file_);
  if (code_ != 0) {
    file_ = -1;
    at_end_ = true;
  }
  return code_;
}

// Does nothing once file_ is -1, so Open, ReadMore and the destructor may all call it. An earlier
// failure in code_ is kept over one from closing.
void FileList::Close() {
  if (file_ < 0) return;
  const int closed = host_.Close(file_);
  if (code_ == 0) code_ = closed;
  file_ = -1;
}

void FileList::ReadMore() {
  // What was taken goes; a name longer than one read makes room for itself.
  buffer_.erase(0, start_);
  start_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kReadSize);
  // Stays 0 when the read is skipped, so the resize below drops the unused room.
  std::size_t got = 0;
  // A read returns nothing once a signal asks the program to end.
  if (const int signal = host_.PendingSignal()) code_ = 128 + signal;
  if (code_ == 0) code_ = host_.Read(file_, buffer_.data() + kept, kReadSize, &got);
  buffer_.resize(kept + got);
  if (code_ != 0 || got == 0) {
    at_end_ = true;
    Close();
  }
}

// For "A\n\nB" the calls give A, then B, then false. After a failure an unended rest is held back,
// since it may be half a name.
bool FileList::Next(std::string_view* name) {
  while (true) {
    const std::size_t cut = buffer_.find(end_, start_);
    if (cut != std::string::npos) {
      *name = std::string_view(buffer_).substr(start_, cut - start_);
      start_ = cut + 1;
      if (!name->empty()) return true;
    } else if (!at_end_) {
      ReadMore();
    } else {
      // The last name may go without its end.
      if (code_ != 0 || start_ == buffer_.size()) return false;
      *name = std::string_view(buffer_).substr(start_);
      start_ = buffer_.size();
      return true;
    }
  }
}

int ReadFileList(Host& host, const std::string& list, bool null_separated,
                 std::vector<std::string>* names) {
  FileList file_list(host, list, null_separated);
  if (const int code = file_list.Open()) return code;
  // Collected apart, so `names` stays unchanged when the reading fails midway.
  std::vector<std::string> listed;
  for (std::string_view name; file_list.Next(&name);) listed.emplace_back(name);
  if (const int code = file_list.code()) return code;
  names->insert(names->end(), std::make_move_iterator(listed.begin()),
                std::make_move_iterator(listed.end()));
  return 0;
}

}  // namespace codewash
