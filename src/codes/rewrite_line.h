#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct LineContext;
class LineClock;

/// The drop marker: a line that comes back as exactly this is not written.
inline constexpr std::string_view kDeleteLine = "DELETE LINE";

/// Rewrites one display-file line (without its line end) in place: fills in a missing
/// description on a file-listing line, drops the slashes of a line whose first "/" is in
/// column 34, then applies the 296 @-code entries in order. An upload line comes back as
/// exactly "DELETE LINE". A delay code too near the end of the line, or a position code left
/// of its own column, fails with code 5 in the rewriting handler group. Costs about one scan
/// of a line without "@" and "|", and time linear in the line and its codes otherwise.
void RewriteLine(LineContext& context, std::string& line);
/// RewriteLine reading the date and time through `clock`, so that a later step on the same
/// line can show the same texts.
void RewriteLineWithClock(LineContext& context, std::string& line, LineClock& clock);
/// True when all that RewriteLine does to `line`, a line without "@", is the work of the bar
/// and upload-line entries: no description to fill in, no slashes to drop.
bool RewritesOnlyBars(std::string_view line);
/// Appends to `out` what RewriteLine makes of `line`, a line without "@" for which
/// RewritesOnlyBars holds: the line with its bars taken out or blanked, the drop marker for an
/// upload line, and the line as it is when it holds no "|".
void AppendBarEntries(std::string_view line, std::string& out);
/// AppendBarEntries with `trimmed`, the line without its leading and trailing blanks, known.
void AppendBarEntries(std::string_view line, std::string_view trimmed, std::string& out);
/// Appends to `out` what RewriteLine makes of `line`, a line without "|" or "/", when every
/// "@" in it starts or closes a code the walk removes or fills with a fixed, clock or
/// conference value, or one delay code, and no code can form where one is taken out: such a
/// line is rewritten in one pass. The date and time are read through `clock`. False, with
/// nothing appended, otherwise.
bool AppendWithSimpleCodes(LineContext& context, LineClock& clock, std::string_view line,
                           std::string& out);

}  // namespace codewash
