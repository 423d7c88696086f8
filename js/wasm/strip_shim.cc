// A one-shot strip over the chunk pipeline, until the library's own entry points exist.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "runtime/run.h"
#include "strip/chunk_strip.h"

namespace {

// A machine with nothing on it: a line run with readings never asks it for anything.
class NoHost final : public codewash::Host {
 public:
  int OpenForReading(const std::string&, codewash::FileHandle*) override { return 53; }
  int CheckReadable(const std::string&) override { return 53; }
  int OpenForAppending(const std::string&, codewash::FileHandle*) override { return 75; }
  int CreateForAppending(const std::string&, codewash::FileHandle*) override { return 75; }
  int Read(codewash::FileHandle, char*, std::size_t, std::size_t* got) override {
    *got = 0;
    return 0;
  }
  int Write(codewash::FileHandle, const char*, std::size_t, std::size_t* written) override {
    *written = 0;
    return 75;
  }
  int Close(codewash::FileHandle) override { return 0; }
  int Delete(const std::string&) override { return 53; }
  int SameFile(const std::string&, const std::string&, bool* same) override {
    *same = false;
    return 0;
  }
  int MoveAside(const std::string&, std::string*) override { return 75; }
  int OpenStandardOutput(codewash::FileHandle*) override { return 75; }
  std::uint32_t Ticks() override { return 0; }
  void Idle() override {}
  void StartTone(int, double) override {}
  bool KeyPressed() override { return false; }
  int ReadKey() override { return 0; }
  std::vector<std::string> Environment() override { return {}; }
  std::string Date() override { return "01-01-1980"; }
  std::string Time() override { return "00:00:00"; }
  bool ShareLoaded() override { return false; }
  bool NetWareShellLoaded() override { return false; }
  int PendingSignal() override { return 0; }
  Memory FreeMemory() override { return {}; }
  bool HasTerminal() override { return false; }
  void Present(const codewash::Screen&) override {}
  void Finish(const codewash::Screen&) override {}
  void Notice(std::string_view) override {}
  void DrawNothing() override {}
  void Print(std::string_view) override {}
};

enum : unsigned { kRblank = 1, kUpcase = 2, kLocase = 4, kAllCodes = 8, kLf = 16 };

}  // namespace

struct ShimResult {
  char* out;
  std::size_t size;
};

// Strips `size` bytes up to the first Ctrl-Z; the output lands in a malloc'd buffer the caller
// frees. `env` holds NUL-ended "NAME=value" strings. Returns 0 or the failing line's code.
extern "C" __attribute__((used)) int codewash_shim_strip(const char* bytes, std::size_t size,
                                                         unsigned flags, const char* date,
                                                         const char* time, const char* env,
                                                         std::size_t env_size, ShimResult* result) {
  result->out = nullptr;
  result->size = 0;
  try {
    NoHost host;
    codewash::Run run(host);
    codewash::HostReadings readings{date, time, {}};
    for (std::size_t at = 0; at < env_size;) {
      const std::size_t length = std::strlen(env + at);
      readings.environment.emplace_back(env + at, length);
      at += length + 1;
    }
    run.readings = &readings;
    run.failure.hand_back = true;
    run.options.lf_ends_line = (flags & kLf) != 0;
    run.options.all_codes = (flags & kAllCodes) != 0;
    const codewash::StripOptions options{(flags & kRblank) != 0, (flags & kUpcase) != 0,
                                         (flags & kLocase) != 0};
    std::string_view input(bytes, size);
    if (const std::size_t z = input.find('\x1a'); z != std::string_view::npos) {
      input = input.substr(0, z);
    }
    codewash::ChunkResult chunk;
    codewash::StripChunk(run, options, input, chunk);
    result->out = static_cast<char*>(std::malloc(chunk.out.size() + 1));
    if (result->out == nullptr) return 7;
    std::memcpy(result->out, chunk.out.data(), chunk.out.size());
    result->size = chunk.out.size();
    return chunk.failed ? chunk.failure.code : 0;
  } catch (const std::bad_alloc&) {
    return 7;
  }
}
