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
/// What the strip run does to one line before its echo: false when the line is dropped;
/// else `line` is the line as the window shows it (the work file gets it in small letters
/// when LOCASE is on). Every line read goes through here.
bool ShapeLine(LineContext& context, const StripOptions& options, std::string& line);

}  // namespace codewash
