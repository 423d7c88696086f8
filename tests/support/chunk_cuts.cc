/*
 * Reads a stretch of input in pieces, one after another, and joins the results into one reading
 * that can be compared as a whole. The first piece goes through the run's own reading and the
 * later ones through a single worker that is used again for each. The run then settles the pieces
 * in order and takes in the worker's counts.
 */
#include "support/chunk_cuts.h"

#include "codes/code_report.h"
#include "strip/chunk_reading.h"
#include "strip/chunk_strip.h"
#include "strip/line_split.h"

namespace codewash {

std::vector<std::size_t> LineCuts(std::string_view bytes, bool lf_ends_line) {
  std::vector<std::size_t> cuts;
  for (std::size_t from = 1; from <= bytes.size();) {
    const std::size_t cut = FindLineCut(bytes, from, lf_ends_line);
    // A cut at the very end is left out: ReadInChunks adds the last piece itself, so that cut
    // would only make an empty one.
    if (cut == std::string_view::npos || cut >= bytes.size()) break;
    cuts.push_back(cut);
    from = cut + 1;
  }
  return cuts;
}

CutReading ReadInChunks(const PortOptions& port, const StripOptions& options,
                        const LineReadings& readings, std::string_view bytes,
                        const std::vector<std::size_t>& cuts) {
  LineContext context;
  context.all_codes = port.all_codes;
  context.lf_ends_line = port.lf_ends_line;
  context.keep_macros = port.macros != MacroMode::kSample;
  context.readings = &readings;
  SecondReading run(port, options), worker(port, options);
  CutReading reading;
  ChunkResult result;
  FormattedChunk chunk;
  std::size_t start = 0;
  // There is one turn more than there are cuts, and it takes the rest. Cuts 10 and 25 in 40 bytes
  // give 0-10, 10-25 and 25-40. A failure ends the loop after its own piece's text is added.
  for (std::size_t k = 0; k <= cuts.size() && !reading.failed; ++k) {
    const std::size_t end = k < cuts.size() ? cuts[k] : bytes.size();
    const std::string_view piece = bytes.substr(start, end - start);
    start = end;
    if (k == 0) {
      StripChunkReading(context, options, piece, run, result, chunk);
    } else {
      // The worker still holds what the piece before left in it, so this has to come before each
      // later piece.
      ReadApart(worker);
      StripChunkReading(context, options, piece, worker, result, chunk);
    }
    if (run.formatted) {
      SettleChunk(run, chunk, [&](std::string_view text) { reading.text.append(text); });
    } else {
      reading.text += result.out;
    }
    reading.failed = result.failed;
    reading.code = result.failed ? result.failure.code : 0;
  }
  // What the file leaves in force goes after its last line; a picture is drawn.
  if (run.formatted && !reading.failed) run.writer.AppendEnd(reading.text, run.colours.current);
  reading.macros_mapped = run.writer.macros_mapped;
  if (run.report) {
    // Both readings are made from the same port and options, so when the run has a report the
    // worker has one too.
    run.report->Add(*worker.report);
    // These two come from the run's writer and are set after Add, so they replace whatever the sum
    // left there.
    run.report->look_alikes_escaped = run.writer.look_alikes_escaped;
    run.report->look_alikes_broken = run.writer.look_alikes_broken;
    reading.report = ReportJson("IN.PCB", *run.report);
  }
  return reading;
}

}  // namespace codewash
