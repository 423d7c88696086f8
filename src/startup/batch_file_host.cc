/*
 * Forwards one file's calls to the shared host and keeps its error records whole with log_. That
 * lock is taken before the log is opened or written, and dropped when the log is closed or the
 * file idles. log_file_ remembers which handle is the log's.
 */
#include "startup/batch_file_host.h"

#include "runtime/error_log.h"

namespace codewash {

BatchFileHost::BatchFileHost(Host& host, std::mutex& calls, std::mutex& log)
    : ForwardingHost(host), calls_(calls), log_(log), parallel_(host.CallableFromManyThreads()) {}

std::unique_lock<std::mutex> BatchFileHost::Hold() {
  return parallel_ ? std::unique_lock<std::mutex>() : std::unique_lock(calls_);
}

int BatchFileHost::OpenForAppending(const std::string& name, FileHandle* file) {
  const bool log = name == kErrorLog;
  if (log && !log_held_.owns_lock()) log_held_ = std::unique_lock(log_);
  const int code = ForwardingHost::OpenForAppending(name, file);
  if (log && code == 0) log_file_ = *file;
  return code;
}

int BatchFileHost::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  const int code = ForwardingHost::Read(file, buffer, capacity, got);
  bytes_read += *got;
  return code;
}

int BatchFileHost::Close(FileHandle file) {
  const int code = ForwardingHost::Close(file);
  if (file == log_file_) {
    // Forgotten on closing, so that a later file given the same handle number is not taken for the
    // log.
    log_file_ = -1;
    if (log_held_.owns_lock()) log_held_.unlock();
  }
  return code;
}

int BatchFileHost::Write(FileHandle file, const char* data, std::size_t size,
                         std::size_t* written) {
  // Idle's unlock leaves log_held_ tied to log_, so lock() can take it again here.
  if (file == log_file_ && !log_held_.owns_lock()) log_held_.lock();
  return ForwardingHost::Write(file, data, size, written);
}

void BatchFileHost::Idle() {
  // A record is whole before its wait, so other files may write theirs meanwhile.
  if (log_held_.owns_lock()) log_held_.unlock();
  const auto held = Hold();
  inner().Idle();
}

}  // namespace codewash
