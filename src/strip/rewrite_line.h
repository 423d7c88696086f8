#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct Run;
class LineClock;

/// The drop marker: a line that comes back as exactly this is not written.
inline constexpr std::string_view kDeleteLine = "DELETE LINE";

/// Rewrites one display-file line (without its line end) in place: fills in a missing
/// description on a file-listing line, drops the slashes of a line whose first "/" is in
/// column 34, then applies the 296 @-code entries in order. An upload line comes back as
/// exactly "DELETE LINE". A delay code too near the end of the line, or a position code left
/// of its own column, fails with code 5 in the rewriting handler group. Costs about one scan
/// of a line without "@" and "|", and time linear in the line and its codes otherwise.
void RewriteLine(Run& run, std::string& line);
/// RewriteLine reading the date and time through `clock`, so that a later step on the same
/// line can show the same texts.
void RewriteLineWithClock(Run& run, std::string& line, LineClock& clock);

}  // namespace codewash
