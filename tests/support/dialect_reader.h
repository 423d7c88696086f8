#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/colour_reading.h"

namespace codewash {

/// What a board shows: each line's bytes with their attributes.
struct BoardLine {
  std::string text;
  AttributeRuns runs;
};
using BoardScreen = std::vector<BoardLine>;

/// A board's reading of the code at `at`, if one stands there: how many bytes it takes (0:
/// none, the byte is text), and what it makes of the attribute and of the text it shows.
using ReadCode = std::function<std::size_t(std::string_view line, std::size_t at,
                                           Attribute& attribute, std::string& text)>;

/// Readers written from the boards' published tables, not from the writers.
ReadCode PipeReader();
/// `clearing`: a colour letter also clears the bright bit, a background digit the blink bit.
ReadCode CtrlAReader(bool clearing);
ReadCode PcboardReader();

/// Reads a dialect file line by line, the attribute carried over line ends from grey at the
/// start; what follows the last line end shows nothing.
BoardScreen ReadBack(std::string_view file, const ReadCode& read_code);
/// What a board shows as the html-fragment format writes it.
std::string AsHtmlFragment(const BoardScreen& screen, bool ice);

}  // namespace codewash
