#include "strip/chunk_reading.h"

#include <algorithm>
#include <new>

#include "codes/line_clock.h"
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
  const std::string_view trimmed = line.bar ? TrimBlanks(text) : std::string_view();
  if (line.bar && (RewrittenByShape(trimmed) || line.slash)) {
    changed.clear();
    AppendBarEntries(text, trimmed, changed);
    *plain = changed;
  }
  *kept = !ReadsDropMarker(*plain, false) && !DroppedAsBlank(*plain, rblank);
  return true;
}

// A failure ends the output after the chunk's lines: a dialect's last line gets its end. Apart,
// whether a line is open is known once the chunk is settled.
void EndChunkOutput(SecondReading& reading, FormattedChunk& chunk) {
  if (reading.apart) {
    chunk.ends_line = true;
  } else {
    reading.writer.EndLastLine(chunk.text);
  }
}

#if defined(__wasm__)
// A module is downloaded: its lines of simple codes go the pipeline's way, and their colours
// are read by cutting, without the quick way's code.
constexpr bool kQuickCodes = false;
#else
constexpr bool kQuickCodes = true;
#endif

// Appends `line` with its colour codes cut out, when it is a line the pipeline changes only
// by cutting them (every "@" starts one, and no description is to be filled in), as the plain
// pass's quick way finds; false, with nothing appended, otherwise.
bool CutColourCodes(std::string_view line, std::string& out) {
  if (!RewritesOnlyBars(line)) return false;
  const std::size_t first = line.find('@');
  for (std::size_t at = first; at != std::string_view::npos; at = line.find('@', at + 4)) {
    if (!IsRemovedColourCode(line, at, false)) return false;
  }
  out.append(line.substr(0, first));
  for (std::size_t at = first; at != std::string_view::npos;) {
    const std::size_t next = line.find('@', at + 4);
    out.append(line.substr(at + 4, std::min(next, line.size()) - at - 4));
    at = next;
  }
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

void ReadApart(SecondReading& reading) {
  reading.colours = ColourState::Unknown();
  reading.apart = true;
}

void FormattedChunk::Clear() {
  text.clear();
  picture.Clear();
  pending.clear();
  lines.clear();
  shown.reset();
  macros_mapped = look_alikes_escaped = look_alikes_broken = 0;
  ends_line = false;
}

void StripChunkReading(LineContext& context, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, FormattedChunk& chunk) {
  result.Clear();
  chunk.Clear();
  std::string& formatted = chunk.text;
  FormatWriter& writer = reading.writer;
  // Apart, a picture's rows go into the chunk's, and a dialect's writer starts from nothing
  // known: its lines wait until one in a colour the chunk set has written an attribute.
  CellPicture* const picture = writer.picture;
  if (reading.apart && picture != nullptr) writer.picture = &chunk.picture;
  struct PictureBack {
    FormatWriter& writer;
    CellPicture* picture;
    ~PictureBack() { writer.picture = picture; }
  } picture_back{writer, picture};
  const bool dialect = IsDialect(writer.format);
  bool writer_known = !reading.apart || !dialect;
  if (reading.apart) {
    writer.macros_mapped = writer.look_alikes_escaped = writer.look_alikes_broken = 0;
  }
  // Where a line's text goes: its byte in the text, or its row in the picture.
  const auto place = [&] { return picture != nullptr ? writer.picture->rows() : formatted.size(); };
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
        bool shaped = false;  // on the plain pass's quick way for a line of simple codes
        if (kQuickCodes && quick && !all_codes && simple.at && !simple.bar && !simple.slash && !simple.form_feed) {
          // A line of text and colour codes, whose colours are then read where they stand;
          // else a line of other simple codes, as the plain pass takes it.
          line.clear();
          colour_codes = CutColourCodes(source, line);
          if (!colour_codes) {
            LineClock clock(context);
            shaped = AppendWithSimpleCodes(context, clock, source, line);
          }
          shaped = shaped || colour_codes;
          kept = shaped && !ReadsDropMarker(line, false) && !DroppedAsBlank(line, options.rblank);
          plain = line;
        }
        if (!shaped && (!quick || simple.at || simple.form_feed ||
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
        const bool read =
            !reading.coloured ||
            (!coded ? ColourReader::ReadLineWithoutCodes(plain, reading.colours, reading.attributes)
             : colour_codes
                 ? ColourReader::ReadLineOfColourCodes(source, reading.colours, reading.attributes)
                 : reading.reader.ReadLine(source, plain, reading.colours, reading.attributes));
        if (read && writer_known) {
          writer.AppendLine(plain, reading.attributes, formatted, reading.spill ? &spill : nullptr);
        } else {
          std::optional<Attribute> shown;
          if (reading.apart && dialect && writer_known) shown = writer.shown;
          chunk.pending.push_back({place(), before, source.size(), plain.size(), shown});
          chunk.lines.append(source).append(plain);
          // A dialect writes the line's last attribute, and leaves the one before an empty line.
          if (dialect && !read) {
            writer_known = false;
          } else if (dialect && !reading.attributes.empty()) {
            writer.shown = static_cast<Attribute>(reading.attributes.back() & 0xFF);
            writer.line_open = true;
            writer_known = true;
          }
        }
      }
      whole = result.out.size(), whole_lines = result.lines, whole_formatted = formatted.size();
      whole_pending = chunk.pending.size();
    }
    chunk.end = reading.colours;
  } catch (const HandedBackFailure& failure) {
    result.Fail(failure);
    EndChunkOutput(reading, chunk);
  } catch (const std::bad_alloc&) {
    // Memory that ran out part way through a line leaves none of it, in either text.
    formatted.resize(std::min(whole_formatted, formatted.size()));
    chunk.pending.resize(whole_pending);
    // A dialect's line end went with the line that failed, or had not gone yet.
    EndChunkOutput(reading, chunk);
    result.EndOutOfMemory(whole, whole_lines, context.group);
  }
  if (reading.apart && dialect) {
    if (writer_known) chunk.shown = writer.shown;
    chunk.macros_mapped = writer.macros_mapped;
    chunk.look_alikes_escaped = writer.look_alikes_escaped;
    chunk.look_alikes_broken = writer.look_alikes_broken;
  }
}

void SettleChunk(SecondReading& reading, const FormattedChunk& chunk,
                 const std::function<void(std::string_view)>& write) {
  const std::string_view text = chunk.text, lines = chunk.lines;
  const FormatWriter::Spill spill = [&](std::string& part) {
    write(part);
    part.clear();
  };
  // A chunk read apart holds a picture's rows in its own picture.
  const bool rows = reading.writer.picture != nullptr && chunk.picture.rows() != 0;
  const auto write_from = [&](std::size_t from, std::size_t to) {
    if (rows) {
      reading.writer.picture->AddRows(chunk.picture, from, to);
    } else if (to != from) {
      write(text.substr(from, to - from));
    }
  };
  std::size_t written = 0, line_at = 0;
  for (const FormattedChunk::PendingLine& line : chunk.pending) {
    write_from(written, line.at);
    written = line.at;
    const std::string_view source = lines.substr(line_at, line.source_size);
    const std::string_view plain = lines.substr(line_at + line.source_size, line.plain_size);
    line_at += line.source_size + line.plain_size;
    // What the chunk's lines wrote before it stands for what the lines before the chunk did.
    if (line.shown) reading.writer.shown = *line.shown;
    ColourState colours = line.colours.From(reading.colours);
    reading.reader.ReadLine(source, plain, colours, reading.attributes);
    reading.settled.clear();
    reading.writer.AppendLine(plain, reading.attributes, reading.settled, &spill);
    write(reading.settled);
  }
  write_from(written, rows ? chunk.picture.rows() : text.size());
  reading.colours = chunk.end.From(reading.colours);
  FormatWriter& writer = reading.writer;
  if (chunk.shown) writer.shown = *chunk.shown;
  writer.macros_mapped += chunk.macros_mapped;
  writer.look_alikes_escaped += chunk.look_alikes_escaped;
  writer.look_alikes_broken += chunk.look_alikes_broken;
  if (chunk.ends_line) {
    reading.settled.clear();
    writer.EndLastLine(reading.settled);
    write(reading.settled);
  }
}

}  // namespace codewash
