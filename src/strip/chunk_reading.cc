#include "strip/chunk_reading.h"

#include <algorithm>
#include <new>

#include "codes/line_context.h"
#include "codes/rewrite_line.h"
#include "runtime/port_options.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"
#include "strip/simple_lines.h"

namespace codewash {
namespace {

// The pipeline on a simple line without "@" or form feed, with neither case option: such a
// line meets only the listing, slash and bar rules, then the drop marker and RBLANK, as the
// plain pass's quick way knows. False for a line the listing or slash rules change, which
// ShapeLine takes; else `*plain` is the line as the pipeline leaves it (`text` itself or
// `changed`), and `*kept` false when it is dropped.
bool ShapeWithoutCodes(const SimpleLine& line, bool rblank, std::string& changed,
                       std::string_view* plain, bool* kept) {
  const std::string_view text = line.text;
  if (!RewritesOnlyBars(text)) return false;
  *plain = text;
  // Only a line that goes through RewriteLine loses its bars: as NeedsRewrite decides.
  if (line.bar && (RewrittenByShape(TrimBlanks(text)) || line.slash)) {
    changed.clear();
    AppendBarEntries(text, changed);
    *plain = changed;
  }
  *kept = !ReadsDropMarker(*plain, false) && !DroppedAsBlank(*plain, rblank);
  return true;
}

}  // namespace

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

void FormattedChunk::Clear() {
  text.clear();
  pending.clear();
  lines.clear();
}

// A dialect writes codes where the colour changes from one line to the next, and its last
// line waits for what follows: its text is a function of the line before too. A picture's rows
// all go into the one picture.
bool ReadsChunksApart(const SecondReading& reading) {
  return !IsDialect(reading.writer.format) && reading.writer.picture == nullptr;
}

void StripChunkReading(LineContext& context, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, FormattedChunk& chunk) {
  result.Clear();
  chunk.Clear();
  std::string& formatted = chunk.text;
  const bool all_codes = context.all_codes;
  const bool quick = !options.upcase && !options.locase;
  std::string line;
  SimpleLines simple_lines(bytes);
  std::size_t pos = 0;
  std::size_t whole = 0, whole_lines = 0;  // the lines wholly in `out` and in `formatted`
  std::size_t whole_formatted = 0, whole_pending = 0;
  // A spill empties the text: the lines wholly in it then start at its start.
  const FormatWriter::Spill spill = [&](std::string& text) {
    reading.spill(text);
    text.clear();
    whole_formatted = 0;
  };
  try {
    for (;;) {
      std::string_view source, plain;
      bool kept = false;
      bool coded = true;          // the line may hold "@"
      bool colour_codes = false;  // its every "@" starts a colour code, which alone went
      SimpleLine simple;
      if (simple_lines.Read(pos, &simple)) {
        source = simple.text;
        pos += source.size() + 2;
        coded = simple.at;
        if (quick && !all_codes && simple.at && !simple.bar && !simple.slash && !simple.form_feed) {
          // A line of text and colour codes, as the plain pass takes it on its quick way.
          line.clear();
          colour_codes = AppendWithoutColourCodes(source, line);
          kept = colour_codes && !ReadsDropMarker(line, false) &&
                 !DroppedAsBlank(line, options.rblank);
          plain = line;
        }
        if (!colour_codes && (!quick || simple.at || simple.form_feed ||
                              !ShapeWithoutCodes(simple, options.rblank, line, &plain, &kept))) {
          line.assign(source);
          kept = ShapeLine(context, options, line);
          if (kept && options.locase) MakeLowerCase(line);
          plain = line;
        }
      } else {
        if (!SplitNextLine(bytes, &pos, context.lf_ends_line, reading.source)) break;
        source = reading.source;
        line = reading.source;
        kept = ShapeLine(context, options, line);
        if (kept && options.locase) MakeLowerCase(line);
        plain = line;
      }
      if (reading.report) reading.report->CountLine(source, plain, kept, all_codes);
      if (!kept) {
        if (colour_codes && reading.coloured) {
          ColourReader::ReadLineOfColourCodes(source, reading.colours, reading.attributes);
        } else if (reading.coloured) {
          reading.reader.SkipLine(source, reading.colours);
        }
        continue;
      }
      result.echo_starts[result.lines++ % PendingEcho::kRows] = result.out.size();
      // The formatted text is what is written; the plain one serves the window only.
      const std::string_view shown =
          reading.formatted ? plain.substr(0, PendingEcho::kColumns) : plain;
      result.out.reserve(result.out.size() + shown.size() + 2);
      result.out.append(shown).append("\r\n");
      if (reading.formatted) {
        const ColourState before = reading.colours;
        if (!reading.coloured ||
            (!coded ? ColourReader::ReadLineWithoutCodes(plain, reading.colours, reading.attributes)
             : colour_codes
                 ? ColourReader::ReadLineOfColourCodes(source, reading.colours, reading.attributes)
                 : reading.reader.ReadLine(source, plain, reading.colours, reading.attributes))) {
          reading.writer.AppendLine(plain, reading.attributes, formatted,
                                    reading.spill ? &spill : nullptr);
        } else {
          chunk.pending.push_back({formatted.size(), before, source.size(), plain.size()});
          chunk.lines.append(source).append(plain);
        }
      }
      whole = result.out.size(), whole_lines = result.lines, whole_formatted = formatted.size();
      whole_pending = chunk.pending.size();
    }
    chunk.end = reading.colours;
  } catch (const HandedBackFailure& failure) {
    result.Fail(failure);
    reading.writer.EndLastLine(formatted);
  } catch (const std::bad_alloc&) {
    // Memory that ran out part way through a line leaves none of it, in either text.
    formatted.resize(std::min(whole_formatted, formatted.size()));
    chunk.pending.resize(whole_pending);
    // A dialect's line end went with the line that failed, or had not gone yet.
    reading.writer.EndLastLine(formatted);
    result.EndOutOfMemory(whole, whole_lines, context.group);
  }
}

void SettleChunk(SecondReading& reading, const FormattedChunk& chunk,
                 const std::function<void(std::string_view)>& write) {
  const std::string_view text = chunk.text, lines = chunk.lines;
  const FormatWriter::Spill spill = [&](std::string& part) {
    write(part);
    part.clear();
  };
  std::size_t written = 0, line_at = 0;
  for (const FormattedChunk::PendingLine& line : chunk.pending) {
    if (line.at != written) write(text.substr(written, line.at - written));
    written = line.at;
    const std::string_view source = lines.substr(line_at, line.source_size);
    const std::string_view plain = lines.substr(line_at + line.source_size, line.plain_size);
    line_at += line.source_size + line.plain_size;
    ColourState colours = line.colours.From(reading.colours);
    reading.reader.ReadLine(source, plain, colours, reading.attributes);
    reading.settled.clear();
    reading.writer.AppendLine(plain, reading.attributes, reading.settled, &spill);
    write(reading.settled);
  }
  if (written != text.size()) write(text.substr(written));
  reading.colours = chunk.end.From(reading.colours);
}

}  // namespace codewash
