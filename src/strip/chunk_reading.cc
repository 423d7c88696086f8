#include "strip/chunk_reading.h"

#include <new>

#include "runtime/run.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"

namespace codewash {

SecondReading::SecondReading(const Run& run, const StripOptions& options)
    : formatted(run.options.format != OutputFormat::kText),
      writer{run.options.format, run.options.ice},
      reader(run.options.all_codes, options.upcase || options.locase) {
  if (run.options.report) report.emplace();
}

void StripChunkReading(Run& line_run, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, std::string& formatted) {
  result.out.clear();
  result.lines = 0;
  result.failed = false;
  formatted.clear();
  const bool all_codes = line_run.options.all_codes;
  std::string& source = reading.source;
  std::string line;
  std::size_t pos = 0;
  try {
    while (SplitNextLine(bytes, &pos, line_run.options.lf_ends_line, source)) {
      line = source;
      const bool kept = ShapeLine(line_run, options, line);
      if (kept && options.locase) MakeLowerCase(line);
      if (reading.report) reading.report->CountLine(source, line, kept, all_codes);
      if (!kept) {
        if (reading.formatted) reading.reader.SkipLine(source, reading.colours);
        continue;
      }
      result.echo_starts[result.lines++ % PendingEcho::kRows] = result.out.size();
      result.out.append(line).append("\r\n");
      if (reading.formatted) {
        reading.reader.ReadLine(source, line, reading.colours, reading.attributes);
        reading.writer.AppendLine(line, reading.attributes, formatted);
      }
    }
  } catch (const HandedBackFailure& failure) {
    result.failed = true;
    result.failure = failure;
  } catch (const std::bad_alloc&) {
    result.failed = true;
    result.failure = {kOutOfMemory, line_run.failure.group};
  }
}

}  // namespace codewash
