/*
 * Gives RewriteLine an empty body: a call leaves the line unchanged.
 */
#include "strip/rewrite_line.h"

namespace codewash {

void RewriteLine(Run&, std::string&) {}

}  // namespace codewash
