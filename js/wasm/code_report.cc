// The report of the codes an input held, from the same second reading the program's --report
// takes, until the C API has one.
#include "codes/code_report.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "codes/line_context.h"
#include "runtime/port_options.h"
#include "strings/sauce.h"
#include "strip/chunk_reading.h"

namespace {

enum : unsigned { kRblank = 1, kUpcase = 2, kLocase = 4, kAllCodes = 8, kLf = 16 };

}  // namespace

struct ReportResult {
  char* json;  // malloc'd, for the caller to free
  std::size_t size;
};

// Reads `size` bytes up to the first Ctrl-Z as the program does with --report, `flags` being
// the C API's, `texts` the NUL-ended date and time, `env` NUL-ended "NAME=value" strings, and
// hands back the report's JSON line for the input `name`. Returns 0 or the failing line's code.
extern "C" __attribute__((used)) int codewash_wasm_report(const char* bytes, std::size_t size,
                                                          unsigned flags, const char* texts,
                                                          const char* name, const char* env,
                                                          std::size_t env_size,
                                                          ReportResult* result) {
  *result = {nullptr, 0};
  try {
    const char* const date = texts;
    const char* const time = date + std::strlen(date) + 1;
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
    const std::string_view all(bytes, size);
    const std::size_t ctrl_z = all.find('\x1a');
    codewash::PortOptions port;
    port.all_codes = context.all_codes;
    port.lf_ends_line = context.lf_ends_line;
    port.report = true;
    codewash::SecondReading reading(port, options);
    codewash::ChunkResult chunk;
    std::string formatted;
    codewash::StripChunkReading(context, options, all.substr(0, ctrl_z), reading, chunk, formatted);
    if (chunk.failed) return chunk.failure.code;
    if (ctrl_z != std::string_view::npos) {
      reading.report->SawEnd(ctrl_z + 1 < size,
                             codewash::ReadSauceAfterCtrlZ(all.substr(ctrl_z + 1), size));
    } else {
      reading.report->SawEnd(false, codewash::ReadSauce(all, size));
    }
    const std::string json = codewash::ReportJson(name, *reading.report);
    result->json = static_cast<char*>(std::malloc(json.size() + 1));
    if (result->json == nullptr) return 7;
    std::memcpy(result->json, json.data(), json.size());
    result->size = json.size();
    return 0;
  } catch (const std::bad_alloc&) {
    return 7;
  }
}
