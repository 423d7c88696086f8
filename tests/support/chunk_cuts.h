#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codes/line_context.h"
#include "runtime/port_options.h"
#include "strip/strip_options.h"

namespace codewash {

/// Every place in `bytes` where a chunk may end and the next begin, in order.
std::vector<std::size_t> LineCuts(std::string_view bytes, bool lf_ends_line);

/// What the second reading made of a stretch of lines.
struct CutReading {
  std::string text;    // the formatted text; without a format, the plain text
  std::string report;  // the counts' JSON, when the reading counts codes
  bool failed = false;
  int code = 0;
  std::size_t macros_mapped = 0;  // by a dialect
  bool operator==(const CutReading&) const = default;
};

/// `bytes` through the second reading as the program's workers read it: cut into chunks at
/// `cuts`, the first chunk read in the run's own reading and every later one apart, from an
/// unknown colour, in one reading of the workers' kind, then settled in order; the counts
/// add up at the end. The lines read the fixed `readings`. The text ends as the output does
/// (a picture is drawn when `port` has a font).
CutReading ReadInChunks(const PortOptions& port, const StripOptions& options,
                        const LineReadings& readings, std::string_view bytes,
                        const std::vector<std::size_t>& cuts);

}  // namespace codewash
