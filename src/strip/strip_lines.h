#pragma once

#include <string_view>

#include "strip/strip_options.h"

namespace codewash {

struct Run;

/// The strip run's line loop: every line of the open input `input` through the line
/// pipeline into the open work file `work`, echoed in the strip window. A big input is cut at
/// line ends into chunks that worker threads rewrite (the port's jobs option; 1 is none),
/// while this thread reads, writes and echoes in file order; the result, the screens shown
/// and the failures are those of a line-by-line run. A failing line leaves the lines before
/// it in the work file and is then handled here, in the group it failed in.
void StripLines(Run& run, const StripOptions& options, int input, int work);
/// StripLines with the second reading of each line, for a coloured format or a report of
/// the codes, beside the plain pass on the same threads; the colour, which carries from line to
/// line, is settled as the chunks are written in order. The work file gets the format's
/// document, `name` its title; the report goes to the run's reports or file.
void StripLinesReading(Run& run, const StripOptions& options, int input, int work,
                       std::string_view name);

}  // namespace codewash
