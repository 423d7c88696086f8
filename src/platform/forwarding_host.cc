/*
 * Passes each host call to the inner host with the same arguments and hands back its result or
 * failure code untouched. Nearly every method first takes the guard that the virtual Hold()
 * returns and keeps it until the inner call is over, so a derived class can make calls from
 * several threads take turns by overriding that one function. With the default Hold() the guard is
 * empty and costs no locking. The guard covers one call only, so a sequence of calls is not
 * atomic. InterruptWaits is the exception and takes no guard.
 */
#include "platform/forwarding_host.h"

namespace codewash {

int ForwardingHost::OpenForReading(const std::string& name, FileHandle* file) {
  // The guard needs a name: an unnamed temporary would be destroyed at the end of this statement,
  // before the inner call. As a local it is released only after the return value has been
  // computed.
  const auto held = Hold();
  return inner_.OpenForReading(name, file);
}

int ForwardingHost::CheckReadable(const std::string& name) {
  const auto held = Hold();
  return inner_.CheckReadable(name);
}

int ForwardingHost::OpenForAppending(const std::string& name, FileHandle* file) {
  const auto held = Hold();
  return inner_.OpenForAppending(name, file);
}

int ForwardingHost::CreateForAppending(const std::string& name, FileHandle* file) {
  const auto held = Hold();
  return inner_.CreateForAppending(name, file);
}

int ForwardingHost::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  // The guard stays held for as long as the inner read waits. With a locking Hold(), other guarded
  // calls on this object wait too.
  const auto held = Hold();
  return inner_.Read(file, buffer, capacity, got);
}

void ForwardingHost::ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                              std::uint64_t* size) {
  const auto held = Hold();
  inner_.ReadLast(file, most, bytes, size);
}

// Host has a default that refuses with false and -1; passing the call on lets an inner host that
// can read ahead say so.
bool ForwardingHost::OpenReadAhead(FileHandle file, FileHandle* ahead) {
  const auto held = Hold();
  return inner_.OpenReadAhead(file, ahead);
}

int ForwardingHost::Write(FileHandle file, const char* data, std::size_t size,
                          std::size_t* written) {
  const auto held = Hold();
  return inner_.Write(file, data, size, written);
}

int ForwardingHost::Close(FileHandle file) {
  const auto held = Hold();
  return inner_.Close(file);
}

int ForwardingHost::Delete(const std::string& name) {
  const auto held = Hold();
  return inner_.Delete(name);
}

int ForwardingHost::MakeFolder(const std::string& name) {
  const auto held = Hold();
  return inner_.MakeFolder(name);
}

int ForwardingHost::SameFile(const std::string& a, const std::string& b, bool* same) {
  const auto held = Hold();
  return inner_.SameFile(a, b, same);
}

int ForwardingHost::MoveAside(const std::string& name, std::string* aside) {
  const auto held = Hold();
  return inner_.MoveAside(name, aside);
}

int ForwardingHost::OpenStandardOutput(FileHandle* file) {
  const auto held = Hold();
  return inner_.OpenStandardOutput(file);
}

void ForwardingHost::TakeUtf8(FileHandle file) {
  const auto held = Hold();
  inner_.TakeUtf8(file);
}

int ForwardingHost::OpenStandardInput(FileHandle* file) {
  const auto held = Hold();
  return inner_.OpenStandardInput(file);
}

int ForwardingHost::OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) {
  const auto held = Hold();
  return inner_.OpenOutput(name, file, temporary);
}

int ForwardingHost::CommitOutput(const std::string& temporary, const std::string& name) {
  const auto held = Hold();
  return inner_.CommitOutput(temporary, name);
}

// Host's default does nothing, so without this override the inner host would never learn that it
// may keep listings.
void ForwardingHost::KeepFolderListings() {
  const auto held = Hold();
  inner_.KeepFolderListings();
}

std::uint32_t ForwardingHost::Ticks() {
  const auto held = Hold();
  return inner_.Ticks();
}

void ForwardingHost::Idle() {
  const auto held = Hold();
  inner_.Idle();
}

void ForwardingHost::StartTone(int hz, double ticks) {
  const auto held = Hold();
  inner_.StartTone(hz, ticks);
}

// The guard is gone when this returns, so with several threads a true answer does not reserve the
// key for the caller's ReadKey.
bool ForwardingHost::KeyPressed() {
  const auto held = Hold();
  return inner_.KeyPressed();
}

int ForwardingHost::ReadKey() {
  const auto held = Hold();
  return inner_.ReadKey();
}

std::vector<std::string> ForwardingHost::Environment() {
  const auto held = Hold();
  return inner_.Environment();
}

std::string ForwardingHost::Date() {
  const auto held = Hold();
  return inner_.Date();
}

std::string ForwardingHost::Time() {
  const auto held = Hold();
  return inner_.Time();
}

bool ForwardingHost::ShareLoaded() {
  const auto held = Hold();
  return inner_.ShareLoaded();
}

bool ForwardingHost::NetWareShellLoaded() {
  const auto held = Hold();
  return inner_.NetWareShellLoaded();
}

// Takes the guard like the rest, so under a locking Hold() even this query waits for a call in
// progress.
int ForwardingHost::PendingSignal() {
  const auto held = Hold();
  return inner_.PendingSignal();
}

// Taking the guard here could deadlock: a thread stuck in Read would keep the lock, and the call
// meant to cut that read short would wait for it.
void ForwardingHost::InterruptWaits() { inner_.InterruptWaits(); }

Host::Memory ForwardingHost::FreeMemory() {
  const auto held = Hold();
  return inner_.FreeMemory();
}

unsigned ForwardingHost::Processors() {
  const auto held = Hold();
  return inner_.Processors();
}

int ForwardingHost::FreeFileHandles() {
  const auto held = Hold();
  return inner_.FreeFileHandles();
}

bool ForwardingHost::WrittenAsItIs(const std::string& name) {
  const auto held = Hold();
  return inner_.WrittenAsItIs(name);
}

bool ForwardingHost::LinksLoop(const std::string& name) {
  const auto held = Hold();
  return inner_.LinksLoop(name);
}

bool ForwardingHost::IsFolder(const std::string& name) {
  const auto held = Hold();
  return inner_.IsFolder(name);
}

bool ForwardingHost::HasTerminal() {
  const auto held = Hold();
  return inner_.HasTerminal();
}

void ForwardingHost::Present(const Screen& screen) {
  const auto held = Hold();
  inner_.Present(screen);
}

bool ForwardingHost::FrameDue() {
  const auto held = Hold();
  return inner_.FrameDue();
}

void ForwardingHost::Finish(const Screen& screen) {
  const auto held = Hold();
  inner_.Finish(screen);
}

void ForwardingHost::Notice(std::string_view line) {
  const auto held = Hold();
  inner_.Notice(line);
}

void ForwardingHost::DrawNothing() {
  const auto held = Hold();
  inner_.DrawNothing();
}

void ForwardingHost::Print(std::string_view text) {
  const auto held = Hold();
  inner_.Print(text);
}

// This is the inner host's own answer and takes no account of a lock that an overridden Hold()
// adds.
bool ForwardingHost::CallableFromManyThreads() {
  const auto held = Hold();
  return inner_.CallableFromManyThreads();
}

bool ForwardingHost::ErrorsToTerminal() {
  const auto held = Hold();
  return inner_.ErrorsToTerminal();
}

void ForwardingHost::ShowStatus(std::string_view line) {
  const auto held = Hold();
  inner_.ShowStatus(line);
}

}  // namespace codewash
