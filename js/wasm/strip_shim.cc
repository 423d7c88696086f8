// A one-shot strip over the chunk pipeline, until the library's own entry points exist.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "codes/line_context.h"
#include "runtime/port_options.h"
#include "strip/chunk_reading.h"
#include "strip/chunk_strip.h"

namespace {

enum : unsigned {
  kRblank = 1,
  kUpcase = 2,
  kLocase = 4,
  kAllCodes = 8,
  kLf = 16,
  kIce = 32,
  kReport = 64
};

}  // namespace

struct ShimResult {
  char* out;
  std::size_t size;
  char* report;  // the report's JSON line, when asked for
  std::size_t report_size;
};

namespace {

// A copy the caller frees; false when there is no memory for it.
bool Hand(const std::string& text, char** to, std::size_t* size) {
  *to = static_cast<char*>(std::malloc(text.size() + 1));
  if (*to == nullptr) return false;
  std::memcpy(*to, text.data(), text.size());
  *size = text.size();
  return true;
}

}  // namespace

// Strips `size` bytes up to the first Ctrl-Z in `format` (text, utf8, ansi, html,
// html-fragment, numbered from 0); the output lands in a malloc'd buffer the caller frees.
// `texts` holds the NUL-ended date, time and input name (the report's, and the page's title
// without its folders); `env` NUL-ended "NAME=value" strings. With kReport, the report of the
// codes too. Returns 0 or the failing line's code.
extern "C" __attribute__((used)) int codewash_shim_strip(const char* bytes, std::size_t size,
                                                         unsigned flags, unsigned format,
                                                         const char* texts, const char* env,
                                                         std::size_t env_size, ShimResult* result) {
  *result = {nullptr, 0, nullptr, 0};
  if (format > static_cast<unsigned>(codewash::OutputFormat::kHtmlFragment)) return 5;
  try {
    const char* const date = texts;
    const char* const time = date + std::strlen(date) + 1;
    const std::string_view name(time + std::strlen(time) + 1);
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
    const std::size_t ctrl_z = input.find('\x1a');
    if (ctrl_z != std::string_view::npos) input = input.substr(0, ctrl_z);
    codewash::ChunkResult chunk;
    std::string out;
    std::string report;
    if (format == static_cast<unsigned>(codewash::OutputFormat::kText) && !(flags & kReport)) {
      codewash::StripChunk(context, options, input, chunk);
      out.swap(chunk.out);
    } else {
      // As the program writes a coloured format: the start, the lines, and the end only when
      // no line failed.
      codewash::PortOptions port;
      port.all_codes = context.all_codes;
      port.lf_ends_line = context.lf_ends_line;
      port.format = static_cast<codewash::OutputFormat>(format);
      port.ice = (flags & kIce) != 0;
      port.report = (flags & kReport) != 0;
      codewash::SecondReading reading(port, options);
      std::string lines;
      if (reading.formatted)
        reading.writer.AppendStart(name.substr(name.find_last_of("/\\") + 1), out);
      codewash::StripChunkReading(context, options, input, reading, chunk, lines);
      out += reading.formatted ? lines : chunk.out;
      if (!chunk.failed && reading.formatted) reading.writer.AppendEnd(out);
      if (!chunk.failed && reading.report) {
        if (ctrl_z != std::string_view::npos) {
          reading.report->SawTail(std::string_view(bytes, size).substr(ctrl_z + 1));
        }
        report = codewash::ReportJson(name, *reading.report);
      }
    }
    if (!Hand(out, &result->out, &result->size)) return 7;
    if ((flags & kReport) && !chunk.failed &&
        !Hand(report, &result->report, &result->report_size)) {
      return 7;
    }
    return chunk.failed ? chunk.failure.code : 0;
  } catch (const std::bad_alloc&) {
    return 7;
  }
}
