#pragma once

#include <string>

namespace codewash {

struct Run;

/// Turns one display-file line into plain text in place. Placeholder: leaves it unchanged.
void RewriteLine(Run& run, std::string& line);

}  // namespace codewash
