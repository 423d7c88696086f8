// A one-shot strip over the chunk pipeline, until the library's own entry points exist.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "codes/line_context.h"
#include "strip/chunk_strip.h"

namespace {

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
    codewash::LineReadings readings{date, time, {}};
    for (std::size_t at = 0; at < env_size;) {
      const std::size_t length = std::strlen(env + at);
      readings.environment.emplace_back(env + at, length);
      at += length + 1;
    }
    codewash::LineContext context;
    context.readings = &readings;
    context.lf_ends_line = (flags & kLf) != 0;
    context.all_codes = (flags & kAllCodes) != 0;
    const codewash::StripOptions options{(flags & kRblank) != 0, (flags & kUpcase) != 0,
                                         (flags & kLocase) != 0};
    std::string_view input(bytes, size);
    if (const std::size_t z = input.find('\x1a'); z != std::string_view::npos) {
      input = input.substr(0, z);
    }
    codewash::ChunkResult chunk;
    codewash::StripChunk(context, options, input, chunk);
    result->out = static_cast<char*>(std::malloc(chunk.out.size() + 1));
    if (result->out == nullptr) return 7;
    std::memcpy(result->out, chunk.out.data(), chunk.out.size());
    result->size = chunk.out.size();
    return chunk.failed ? chunk.failure.code : 0;
  } catch (const std::bad_alloc&) {
    return 7;
  }
}
