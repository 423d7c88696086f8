#pragma once

#include <string>

namespace codewash {

class LineClock;
struct LineContext;

/// The --all-codes pass over a line the walk has rewritten: one scan from left to right that
/// removes the colour codes no table entry holds, fills or removes the macros the table lacks
/// and formats the width forms ("@USER:20R@") of every macro; a clock macro's field shows
/// what the rewriting makes of its bare code with the readings of `clock`. Text it puts in is
/// never scanned again; an "@" that starts no code it knows stays. The drop marker
/// "DELETE LINE" passes unchanged. Time linear in the line.
void ApplyAllCodes(LineContext& context, std::string& line, LineClock& clock);

}  // namespace codewash
