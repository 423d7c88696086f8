#include "strip/chunk_reading.h"

#include <algorithm>
#include <new>

#include "codes/line_context.h"
#include "runtime/port_options.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"

namespace codewash {

int WrapColumns(OutputFormat format, int columns, int sauce_columns) {
  if (format == OutputFormat::kText) return 0;
  if (columns == kColumnsFromSauce) return sauce_columns > 0 ? sauce_columns : kScreenColumns;
  if (columns != kFormatColumns) return columns;
  // A page shows the caller's screen; a terminal wraps at its own width.
  return format == OutputFormat::kHtml || format == OutputFormat::kHtmlFragment ||
                 format == OutputFormat::kPng
             ? kScreenColumns
             : 0;
}

SecondReading::SecondReading(const PortOptions& port, const StripOptions& options)
    : formatted(port.format != OutputFormat::kText),
      coloured(formatted && port.format != OutputFormat::kUtf8),
      writer{port.format, port.ice, port.macros == MacroMode::kMap,
             WrapColumns(port.format, port.columns, 0)},
      reader(port.all_codes, options.upcase || options.locase, port.macros != MacroMode::kSample) {
  if (port.report) {
    report.emplace();
    report->macros = port.macros;
    report->format = port.format;
  }
  if (port.format == OutputFormat::kPng) {
    writer.picture = &picture;
    writer.font = port.font.get();
    writer.nine_dot = port.nine_dot;
  }
}

void StripChunkReading(LineContext& context, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, std::string& formatted) {
  result.Clear();
  formatted.clear();
  const bool all_codes = context.all_codes;
  std::string& source = reading.source;
  std::string line;
  std::size_t pos = 0;
  std::size_t whole = 0, whole_lines = 0;  // the lines wholly in `out` and in `formatted`
  std::size_t whole_formatted = 0;
  // A spill empties the text: the lines wholly in it then start at its start.
  const FormatWriter::Spill spill = [&](std::string& text) {
    reading.spill(text);
    text.clear();
    whole_formatted = 0;
  };
  try {
    while (SplitNextLine(bytes, &pos, context.lf_ends_line, source)) {
      line = source;
      const bool kept = ShapeLine(context, options, line);
      if (kept && options.locase) MakeLowerCase(line);
      if (reading.report) reading.report->CountLine(source, line, kept, all_codes);
      if (!kept) {
        if (reading.coloured) reading.reader.SkipLine(source, reading.colours);
        continue;
      }
      result.echo_starts[result.lines++ % PendingEcho::kRows] = result.out.size();
      // The formatted text is what is written; the plain one serves the window only.
      const std::string_view plain = reading.formatted
                                         ? std::string_view(line).substr(0, PendingEcho::kColumns)
                                         : std::string_view(line);
      result.out.reserve(result.out.size() + plain.size() + 2);
      result.out.append(plain).append("\r\n");
      if (reading.formatted) {
        if (reading.coloured) {
          reading.reader.ReadLine(source, line, reading.colours, reading.attributes);
        }
        reading.writer.AppendLine(line, reading.attributes, formatted,
                                  reading.spill ? &spill : nullptr);
      }
      whole = result.out.size(), whole_lines = result.lines, whole_formatted = formatted.size();
    }
  } catch (const HandedBackFailure& failure) {
    result.Fail(failure);
    reading.writer.EndLastLine(formatted);
  } catch (const std::bad_alloc&) {
    // Memory that ran out part way through a line leaves none of it, in either text.
    formatted.resize(std::min(whole_formatted, formatted.size()));
    // A dialect's line end went with the line that failed, or had not gone yet.
    reading.writer.EndLastLine(formatted);
    result.EndOutOfMemory(whole, whole_lines, context.group);
  }
}

}  // namespace codewash
