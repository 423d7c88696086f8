#pragma once

#include <string>
#include <vector>

namespace codewash {

struct Run;

/// The command tail as DOS would pass it: the arguments joined with single blanks, up to the
/// first carriage return or NUL.
std::string CommandTail(const std::vector<std::string>& arguments);

/// The last stage of start-up: the tail in capitals, leading blanks and one leading "/" or
/// "\" removed, goes to RunStrip; a blank tail shows the usage text. Never returns.
[[noreturn]] void HandleCommandTail(Run& run, std::string tail);

/// The usage text, then the end of the program with exit code 0.
[[noreturn]] void ShowUsage(Run& run);

}  // namespace codewash
