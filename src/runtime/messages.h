#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace codewash {

struct Run;

inline constexpr std::string_view kProgramName = "Codewash v1.0";

/// True when what the screen shows also goes to standard error: nobody sees the screen, and
/// -q did not ask for errors alone.
bool ScreenToErrors(Run& run);
/// Prints each text on its own line at the cursor. Without a terminal nobody sees the
/// screen, so the lines also go to standard error (unless -q).
void ShowMessage(Run& run, std::initializer_list<std::string_view> lines);
/// A "codewash: ..." line for standard error that tells the user what to type or what was
/// ignored: at once without the screen, else once the screen is given back.
void Advise(Run& run, std::string line);

}  // namespace codewash
