/*
 * Answers the Host calls with POSIX and standard library calls, keeping no state between them. The
 * file methods return 0 for success or a number that Code() derives from errno, and hand their
 * real result back through a pointer. The keyboard, tone and screen methods have fixed answers or
 * empty bodies.
 */
#include "platform/posix_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

extern char** environ;

namespace codewash {

PosixHost::PosixHost() = default;
PosixHost::~PosixHost() = default;

// Errors without a case of their own all become 57, so a caller cannot tell them apart.
static int Code(int e) { return e == ENOENT ? 53 : e == EACCES ? 70 : e == ENOSPC ? 61 : 57; }

int PosixHost::OpenForReading(const std::string& name, FileHandle* file) {
  *file = ::open(name.c_str(), O_RDONLY);
  return *file < 0 ? Code(errno) : 0;
}
int PosixHost::OpenForAppending(const std::string& name, FileHandle* file) {
  *file = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
  return *file < 0 ? Code(errno) : 0;
}
int PosixHost::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  // End of file is not an error: it returns 0 with *got at 0.
  ssize_t n = ::read(file, buffer, capacity);
  *got = n > 0 ? n : 0;
  return n < 0 ? Code(errno) : 0;
}
int PosixHost::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  // A short write also returns 0, so the caller must compare *written with size.
  ssize_t n = ::write(file, data, size);
  *written = n > 0 ? n : 0;
  return n < 0 ? Code(errno) : 0;
}
int PosixHost::Close(FileHandle file) { return ::close(file) < 0 ? Code(errno) : 0; }
int PosixHost::Delete(const std::string& name) { return ::unlink(name.c_str()) < 0 ? Code(errno) : 0; }
int PosixHost::SameFile(const std::string&, const std::string&, bool* same) { *same = false; return 0; }
int PosixHost::MoveAside(const std::string&, std::string*) { return 57; }
std::uint32_t PosixHost::Ticks() {
  auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
  // 1193182 / 65536 is about 18.2 ticks a second, so 10 s give 182.07, cut to 182. The clock's
  // origin is arbitrary: only the difference between two calls means anything.
  return static_cast<std::uint32_t>(ns * 1193182.0 / 65536.0 / 1e9);
}
void PosixHost::Idle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
void PosixHost::StartTone(int, double) {}
bool PosixHost::KeyPressed() { return false; }
int PosixHost::ReadKey() { return 0; }
std::vector<std::string> PosixHost::Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}
std::string PosixHost::Date() {
  std::time_t t = std::time(nullptr);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", std::localtime(&t));
  return buf;
}
std::string PosixHost::Time() {
  std::time_t t = std::time(nullptr);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", std::localtime(&t));
  return buf;
}
bool PosixHost::ShareLoaded() { return true; }
bool PosixHost::NetWareShellLoaded() { return false; }
Host::Memory PosixHost::FreeMemory() { return {}; }
bool PosixHost::HasTerminal() { return false; }
void PosixHost::Present(const Screen&) {}
void PosixHost::Finish(const Screen&) {}
void PosixHost::Notice(std::string_view line) {
  // The view need not end in a NUL, so its length goes along as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace codewash
