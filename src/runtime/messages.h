#pragma once

#include <initializer_list>
#include <string_view>

namespace codewash {

struct Run;

inline constexpr std::string_view kProgramName = "Codewash v1.0";

/// Prints each text on its own line at the cursor. Without a terminal nobody sees the
/// screen, so the lines also go to standard error.
void ShowMessage(Run& run, std::initializer_list<std::string_view> lines);

}  // namespace codewash
