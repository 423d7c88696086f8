#pragma once

#include <string>

namespace codewash {

struct LineContext;

/// The line rewriting done the plain way, as a reference for RewriteLine: the two listing
/// rules, then for each of the 296 entries in order its rule and a replace-all pass over the
/// whole line. Slow on purpose (a pass per entry; quadratic in the number of environment
/// codes), so keep its inputs small.
void LiteralRewriteLine(LineContext& context, std::string& line);

}  // namespace codewash
