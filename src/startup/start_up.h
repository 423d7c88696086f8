#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct Run;

/// The start-up stages, then the command tail. Never returns.
[[noreturn]] void StartUp(Run& run, std::string tail);
/// Paints the blue title row with the name and date and the shaded background.
void SetUpScreen(Run& run);
/// Writes the date on the title row from column 45, as "March 05, 1994".
void ShowDateHeader(Run& run);
/// The English month of a "MM-DD-YYYY" date, or "?MonthName?" for anything else.
std::string MonthName(std::string_view date);
/// The trimmed text centred in 80 columns; a text of 80 or more comes back trimmed.
std::string CenterText(std::string_view text);

}  // namespace codewash
