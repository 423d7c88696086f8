#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct Run;

/// Copies the input named in `tail` line by line into the work file, or hands it to an
/// EBCDIC transform. `from_root`: the tail began with the "/" that was dropped, so a name
/// not found as DOS reads it is tried from the root. Never returns.
[[noreturn]] void RunStrip(Run& run, const std::string& tail, bool from_root);
/// The not-found message with its tones, then the end of the program with exit code 53.
[[noreturn]] void ReportNotFound(Run& run, std::string_view name);

}  // namespace codewash
