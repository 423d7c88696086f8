#pragma once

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
/// format and the codes they held for a report. It carries from one chunk to the next, so
/// chunks go through it in file order.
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
};

/// The width `format` wraps at when --columns asks for `columns` and the SAUCE record gives
/// `sauce_columns` (0: none).
int WrapColumns(OutputFormat format, int columns, int sauce_columns);

/// StripChunk with the second reading: `result.out` holds the plain text as StripChunk makes
/// it, and `formatted` the same lines in the reading's format, less what the reading's spill
/// took. Where the output is formatted, `result.out` holds of each line only what the window
/// shows of it.
void StripChunkReading(LineContext& context, const StripOptions& options, std::string_view bytes,
                       SecondReading& reading, ChunkResult& result, std::string& formatted);

}  // namespace codewash
