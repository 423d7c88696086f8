#pragma once

#include <string>

namespace codewash {

struct LineContext;

/// The --all-codes pass done the plain way, as a reference for ApplyAllCodes: at each "@",
/// every one of the 169 codes is tried in order by comparing its text, and a value is what
/// the literal walk makes of the bare macro on a line of its own. Slow on purpose.
void LiteralApplyAllCodes(LineContext& context, std::string& line);

}  // namespace codewash
