#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// The lines of a DOS text file read one byte at a time, as plainly as the format reads: the
/// oracle for the buffered reader.
std::vector<std::string> LiteralReadLines(std::string_view bytes);

/// The lines the program's own reader gets from `bytes`, through a simulated machine.
std::vector<std::string> ProgramReadLines(const std::string& bytes);

}  // namespace codewash
