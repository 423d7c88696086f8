#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct Run;

/// Opens the strip window (handle 4) with the program's name on its top frame and the input
/// and work file on its bottom frame; echoed lines then scroll up from its last row.
void OpenStripWindow(Run& run, std::string_view input);
/// The text on the strip window's bottom frame: the input and where the plain text goes,
/// each cut at its start to fit.
std::string StripWindowFooter(std::string_view input, std::string_view output);
/// Prints one line at the bottom of the strip window, in yellow; the window cuts it to fit.
void EchoLine(Run& run, std::string_view line);
/// Opens the completion window (handle 5) with "Done!".
void ShowDoneWindow(Run& run);

}  // namespace codewash
