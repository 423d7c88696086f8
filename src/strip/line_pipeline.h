#pragma once

#include <string>

#include "strip/strip_options.h"

namespace codewash {

struct LineContext;

/// True when a line may hold codes and so goes through RewriteLine.
bool NeedsRewrite(const std::string& line);
/// What the strip run does to one line before its echo: false when the line is dropped;
/// else `line` is the line as the window shows it (the work file gets it in small letters
/// when LOCASE is on). Every line read goes through here.
bool ShapeLine(LineContext& context, const StripOptions& options, std::string& line);

}  // namespace codewash
