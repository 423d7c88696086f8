#pragma once

#include <string>
#include <string_view>

namespace codewash {

class LineClock;
struct CodeEntry;
class WalkState;

/// The text the walk puts for clock entry `index` (241-243, 261-264, 289): the time "HH:MM",
/// the date "MM-DD-YY", "12-27-YY", or a day count in decimal digits. "@EXPDAYS@" counts
/// from the sample expiry date, which is today, to today.
std::string ClockValue(LineClock& clock, int index);
/// ClockValue on the clock of the walk.
std::string ClockValue(WalkState& state, int index);

/// Entry 236: a line whose trimmed text begins with "| Uploaded by:" becomes "DELETE LINE"
/// (returns true); otherwise every "| UPLOADED BY:" is removed.
bool DropUploadLine(WalkState& state);

/// Entry 244: the ten bytes from the first "@DELAY:" become 11 spaces, as does every
/// "@DELAY:@" after that. Fails with code 5 when fewer than ten bytes are left for the cut.
void ExpandDelayCode(WalkState& state);

/// The conference name "@INCONF@" stands for.
inline constexpr std::string_view kConferenceName = "TOBES-PLACE Conference";
/// Entry 245: with "@INCONF@" in the line, it and every "@INCONF:@" become the conference
/// name; without, every "@INCONF:@" is removed.
void ExpandConferenceCode(WalkState& state);

/// The file name the option text gives on a line that mentions a transfer.
inline constexpr std::string_view kSampleFileName = "DEMOBETA.ZIP";
/// True when the line mentions PROT, DOWNL or TRANS in any case.
bool MentionsTransfer(std::string_view line);
/// Entry 246: "@OPTEXT@" becomes kSampleFileName on a line that MentionsTransfer, and is
/// removed on any other.
void ExpandOptionText(WalkState& state);

/// True when entry `index` fills its code with a value: a macro, a clock, an environment,
/// delay or position code.
bool FillsAValue(const CodeEntry& entry);
/// Entry `index`, one that FillsAValue, with its codes kept as written: each becomes the
/// stand-in KeepCode gives it. A delay or position code keeps its place and pads nothing.
void KeepFilledCodes(WalkState& state, int index);

/// Entry 295: every bar becomes a space when the trimmed line begins with one; otherwise
/// every bar is removed.
void ApplyBarRule(WalkState& state);

/// Entry 296: the first position code and its copies become spaces up to the column it names;
/// then every other "@POS:" is removed. Fails with code 5 for a column left of the code.
void ExpandPositionCode(WalkState& state);

}  // namespace codewash
