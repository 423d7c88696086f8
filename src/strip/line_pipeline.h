#pragma once

#include <string>
#include <string_view>

#include "strip/strip_options.h"

namespace codewash {

struct LineContext;

/// True when a line goes through RewriteLine whatever bytes it holds: its text without the
/// blanks at either end (`trimmed`) is longer than 30 characters or begins with a bar.
inline bool RewrittenByShape(std::string_view trimmed) {
  return trimmed.size() > 30 || trimmed.starts_with('|');
}
/// True when a line may hold codes and so goes through RewriteLine: RewrittenByShape, or it
/// holds "@" or "/".
bool NeedsRewrite(const std::string& line);
/// The drop rule, in the two steps at which ShapeLine applies it: a line that reads the drop
/// marker once the blanks at either end are trimmed (in letters of either case when
/// `any_case`), and later, under RBLANK, a line of nothing but blanks.
bool ReadsDropMarker(std::string_view line, bool any_case);
bool DroppedAsBlank(std::string_view line, bool rblank);
/// What the strip run does to one line before its echo: false when the line is dropped;
/// else `line` is the line as the window shows it (the work file gets it in small letters
/// when LOCASE is on). Every line read goes through here.
bool ShapeLine(LineContext& context, const StripOptions& options, std::string& line);

}  // namespace codewash
