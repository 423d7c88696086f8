#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace codewash {

/// A host that passes every call on to another one, unchanged: the base of a wrapper that
/// overrides only what it does differently. Each call is passed on while Hold() is held.
class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& inner) : inner_(inner) {}
  ~ForwardingHost() override = default;

  int OpenForReading(const std::string& name, FileHandle* file) override;
  int CheckReadable(const std::string& name) override;
  int OpenForAppending(const std::string& name, FileHandle* file) override;
  int CreateForAppending(const std::string& name, FileHandle* file) override;
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override;
  void ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                std::uint64_t* size) override;
  bool OpenReadAhead(FileHandle file, FileHandle* ahead) override;
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override;
  int Close(FileHandle file) override;
  int Delete(const std::string& name) override;
  int MakeFolder(const std::string& name) override;
  int SameFile(const std::string& a, const std::string& b, bool* same) override;
  int MoveAside(const std::string& name, std::string* aside) override;
  int OpenStandardOutput(FileHandle* file) override;
  void TakeUtf8(FileHandle file) override;
  int OpenStandardInput(FileHandle* file) override;
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) override;
  int CommitOutput(const std::string& temporary, const std::string& name) override;
  void KeepFolderListings() override;
  std::uint32_t Ticks() override;
  void Idle() override;
  void StartTone(int hz, double ticks) override;
  bool KeyPressed() override;
  int ReadKey() override;
  std::vector<std::string> Environment() override;
  std::string Date() override;
  std::string Time() override;
  bool ShareLoaded() override;
  bool NetWareShellLoaded() override;
  int PendingSignal() override;
  /// Passed on without Hold(): it is for a caller that waits while others hold the host.
  void InterruptWaits() override;
  Memory FreeMemory() override;
  unsigned Processors() override;
  int FreeFileHandles() override;
  bool WrittenAsItIs(const std::string& name) override;
  bool LinksLoop(const std::string& name) override;
  bool IsFolder(const std::string& name) override;
  bool HasTerminal() override;
  void Present(const Screen& screen) override;
  bool FrameDue() override;
  void Finish(const Screen& screen) override;
  void Notice(std::string_view line) override;
  void DrawNothing() override;
  void Print(std::string_view text) override;
  bool CallableFromManyThreads() override;
  bool ErrorsToTerminal() override;
  void ShowStatus(std::string_view line) override;

 protected:
  /// Held around each call passed on: a lock on the inner host, or nothing (the default).
  virtual std::unique_lock<std::mutex> Hold() { return {}; }
  Host& inner() { return inner_; }

 private:
  Host& inner_;
};

}  // namespace codewash
