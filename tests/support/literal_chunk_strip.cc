/*
 * Splits a stretch of input into lines, shapes each one and collects the kept lines with CR LF
 * ends; a handed-back failure stops the loop, and the result keeps the lines finished before it.
 */
#include "support/literal_chunk_strip.h"

#include <string>

#include "codes/line_context.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"

namespace codewash {

ChunkResult LiteralStripChunk(LineContext& context, const StripOptions& options,
                              std::string_view bytes) {
  ChunkResult result;
  std::string line;
  try {
    for (std::size_t pos = 0; SplitNextLine(bytes, &pos, context.lf_ends_line, line);) {
      if (!ShapeLine(context, options, line)) continue;
      // Recorded before the append, so it is the line's start. The slots are reused in a ring,
      // leaving the latest kRows starts.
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
