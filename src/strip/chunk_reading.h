#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/code_report.h"
#include "codes/colour_reading.h"
#include "codes/format_writer.h"
#include "strip/chunk_strip.h"

namespace codewash {

struct LineContext;
struct PortOptions;

/// The second reading of a run's lines, beside the plain pass: their colours for a coloured
/// format and the codes they held for a report. The colour carries from one chunk to the
/// next, and a dialect's writer carries the attribute it wrote: a chunk may be read apart,
/// from an unknown colour and writer, and settled once the chunks before it are
/// (SettleChunk); the counts of a report and of a dialect's writer add up in any order.
struct SecondReading {
  SecondReading(const PortOptions& port, const StripOptions& options);
  // The writer holds a pointer to `picture`.
  SecondReading(const SecondReading&) = delete;
  SecondReading& operator=(const SecondReading&) = delete;

  bool formatted = false;  // the output is `writer`'s, not the plain text
  bool coloured = false;   // and it shows the colours
  FormatWriter writer;
  CellPicture picture;  // png's rows, for `writer`
  ColourReader reader;
  ColourState colours;
  std::optional<CodeReport> report;
  AttributeRuns attributes;
  std::string source;
  /// When set, takes the formatted text part way through a chunk whenever a line has made
  /// FormatWriter::kSpillAt bytes of it, so that a long line is written as it is made.
  FormatWriter::Spill spill;
  std::string settled;  // a pending line's text, as SettleChunk makes it
  bool apart = false;   // the chunks are read apart from the ones before them (ReadApart)
};

/// Makes `reading` read its next chunk apart from the ones before it: from an unknown colour
/// and, in a dialect, not knowing what the writer wrote last.
void ReadApart(SecondReading& reading);

/// The width `format` wraps at when --columns asks for `columns` and the SAUCE record gives
/// `sauce_columns` (0: none).
int WrapColumns(OutputFormat format, int columns, int sauce_columns);

/// A chunk's lines in the reading's format. A line whose colours came from before the chunk,
/// where the reading began without knowing them, waits to be read again: it is held with its
/// place in the text and the colour state before it, as reached from the chunk's start. In a
/// dialect, whose line starts with the end of the line before and the codes from the
/// attribute written last, so does every line up to one in a colour the chunk itself set.
struct FormattedChunk {
  struct PendingLine {
    std::size_t at;                       // where its text goes in `text` (png: its row)
    ColourState colours;                  // in force before it
    std::size_t source_size, plain_size;  // its bytes, one after the other, in `lines`
    /// A dialect's attribute written last before it, when the chunk's lines set it.
    std::optional<Attribute> shown;
  };
  std::string text;
  CellPicture picture;  // png's rows, for a chunk read apart
  std::vector<PendingLine> pending;
  std::string lines;  // each pending line's source, then its plain text
  ColourState end;    // in force after the chunk, as reached from its start
  /// Read apart, in a dialect: the attribute the writer wrote last, when the chunk's own
  /// lines set it; the writer's counts; whether a failure ended the output after it.
  std::optional<Attribute> shown;
  std::size_t macros_mapped = 0, look_alikes_escaped = 0, look_alikes_broken = 0;
  bool ends_line = false;

  /// Empties the chunk for new lines.
  void Clear();
};

/// StripChunk with the second reading, from the colour state `reading` holds, which it moves
/// on: `result.out` holds the plain text as StripChunk makes it, and `formatted` the same
/// lines in the reading's format, less what the reading's spill took. Where the output is
/// formatted, `result.out` holds of each line only what the window shows of it.
void StripChunkReading(LineContext& context, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, FormattedChunk& formatted);

/// Hands the formatted text of `chunk` to `write` in order (png: its rows to the picture), its
/// pending lines read and written in their place from the colour and writer state `reading`
/// holds before the chunk; `reading` then holds the state after it. A chunk read with
/// `reading` itself has no pending line, and its state is already the one after it.
void SettleChunk(SecondReading& reading, const FormattedChunk& chunk,
                 const std::function<void(std::string_view)>& write);

}  // namespace codewash
