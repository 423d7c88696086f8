#include "support/literal_chunk_strip.h"

#include <string>

#include "runtime/run.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"

namespace codewash {

ChunkResult LiteralStripChunk(Run& run, const StripOptions& options, std::string_view bytes) {
  ChunkResult result;
  std::string line;
  try {
    for (std::size_t pos = 0; SplitNextLine(bytes, &pos, run.options.lf_ends_line, line);) {
      if (!ShapeLine(run, options, line)) continue;
      result.echo_starts[result.lines++ % PendingEcho::kRows] = result.out.size();
      if (options.locase) MakeLowerCase(line);
      result.out.append(line).append("\r\n");
    }
  } catch (const HandedBackFailure& failure) {
    result.failed = true;
    result.failure = failure;
  }
  return result;
}

}  // namespace codewash
