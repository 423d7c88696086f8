#pragma once

#include <string>

namespace codewash {

class LineClock;

/// The --all-codes pass over a line the walk has rewritten: one scan from left to right that
/// removes the colour codes no table entry holds, fills or removes the macros the table lacks
/// and formats the width forms ("@USER:20R@") of every macro, taking clock values from
/// `clock`. Text it puts in is never scanned again; an "@" that starts no code it knows stays.
/// The drop marker "DELETE LINE" passes unchanged. Time linear in the line.
void ApplyAllCodes(std::string& line, LineClock& clock);

}  // namespace codewash
