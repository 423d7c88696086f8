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
/// format and the codes they held for a report. Only the colour carries from one chunk to the
/// next: a chunk may be read apart, from an unknown colour, and settled once the chunks
/// before it are (SettleChunk); the counts of a report add up in any order.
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
};

/// The width `format` wraps at when --columns asks for `columns` and the SAUCE record gives
/// `sauce_columns` (0: none).
int WrapColumns(OutputFormat format, int columns, int sauce_columns);

/// A chunk's lines in the reading's format. A line whose colours came from before the chunk,
/// where the reading began without knowing them, waits to be read again: it is held with its
/// place in the text and the colour state before it, as reached from the chunk's start.
struct FormattedChunk {
  struct PendingLine {
    std::size_t at;                       // where its text goes in `text`
    ColourState colours;                  // in force before it
    std::size_t source_size, plain_size;  // its bytes, one after the other, in `lines`
  };
  std::string text;
  std::vector<PendingLine> pending;
  std::string lines;  // each pending line's source, then its plain text
  ColourState end;    // in force after the chunk, as reached from its start

  /// Empties the chunk for new lines.
  void Clear();
};

/// True when chunks may be read apart from the ones before them: every line's formatted text
/// is a function of the line and the colour in force before it, and the writer keeps nothing
/// else from one line to the next (each worker writes with a copy of it). Otherwise the
/// reading stays on one thread.
bool ReadsChunksApart(const SecondReading& reading);

/// StripChunk with the second reading, from the colour state `reading` holds, which it moves
/// on: `result.out` holds the plain text as StripChunk makes it, and `formatted` the same
/// lines in the reading's format, less what the reading's spill took. Where the output is
/// formatted, `result.out` holds of each line only what the window shows of it.
void StripChunkReading(LineContext& context, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, FormattedChunk& formatted);

/// Hands the formatted text of `chunk` to `write` in order, its pending lines read and written
/// in their place from the colour state `reading` holds before the chunk; `reading` then holds
/// the state after it. A chunk read with `reading` itself has no pending line, and its state
/// is already the one after it.
void SettleChunk(SecondReading& reading, const FormattedChunk& chunk,
                 const std::function<void(std::string_view)>& write);

}  // namespace codewash
