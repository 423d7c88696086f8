#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/forwarding_host.h"

namespace codewash {

/// One file's view of the machine while other files of a batch run beside it: no screen, no
/// keys and no sound, and every call into the shared host taken one at a time unless that
/// host takes calls from many threads. The error log is held from its opening until the file
/// waits or closes it, so one file's record stays whole and files waiting out a denial wait
/// side by side.
class BatchFileHost : public ForwardingHost {
 public:
  /// `calls` is held around the shared host's calls, `log` around a file's error record.
  BatchFileHost(Host& host, std::mutex& calls, std::mutex& log);

  int OpenForAppending(const std::string& name, FileHandle* file) override;
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override;
  /// Takes the error log again for a write after a wait.
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override;
  int Close(FileHandle file) override;
  /// Lets the error log go first; one at a time only on a host that takes one thread (one
  /// that takes many draws nothing while a batch runs).
  void Idle() override;

  // Nothing is shown and nothing is heard: the batch reports for every file.
  void StartTone(int, double) override {}
  bool KeyPressed() override { return false; }
  int ReadKey() override { return 0; }
  bool HasTerminal() override { return false; }
  void Present(const Screen&) override {}
  bool FrameDue() override { return false; }
  void Finish(const Screen&) override {}
  void Notice(std::string_view) override {}
  void DrawNothing() override {}
  void Print(std::string_view) override {}
  bool CallableFromManyThreads() override { return false; }
  bool ErrorsToTerminal() override { return false; }
  void ShowStatus(std::string_view) override {}

  /// The bytes this file's reads took in, for the progress line.
  std::uint64_t bytes_read = 0;

 protected:
  std::unique_lock<std::mutex> Hold() override;

 private:
  std::mutex& calls_;
  std::mutex& log_;
  const bool parallel_;
  std::unique_lock<std::mutex> log_held_;
  FileHandle log_file_ = -1;
};

}  // namespace codewash
