/*
 * Declares the Host implementation that reaches files, clocks, the environment and standard error
 * through the operating system.
 */
#pragma once

#include "platform/host.h"

namespace codewash {

/// The real machine: POSIX files, the monotonic clock, the terminal. Placeholder.
class PosixHost : public Host {
 public:
  PosixHost();
  ~PosixHost() override;
  // On failure *file is negative and the result is nonzero; there is then nothing to close.
  int OpenForReading(const std::string& name, FileHandle* file) override;
  int OpenForAppending(const std::string& name, FileHandle* file) override;
  // *got is set on failure too, to 0, so it never keeps a stale count.
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override;
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override;
  int Close(FileHandle file) override;
  int Delete(const std::string& name) override;
  int SameFile(const std::string& a, const std::string& b, bool* same) override;
  int MoveAside(const std::string& name, std::string* aside) override;
  std::uint32_t Ticks() override;
  void Idle() override;
  void StartTone(int hz, double ticks) override;
  bool KeyPressed() override;
  int ReadKey() override;
  std::vector<std::string> Environment() override;
  // In the local time zone, as MM-DD-YYYY.
  std::string Date() override;
  // In the local time zone, as HH:MM:SS on a 24-hour clock.
  std::string Time() override;
  bool ShareLoaded() override;
  bool NetWareShellLoaded() override;
  Memory FreeMemory() override;
  bool HasTerminal() override;
  void Present(const Screen& screen) override;
  void Finish(const Screen& screen) override;
  void Notice(std::string_view line) override;
};

}  // namespace codewash
