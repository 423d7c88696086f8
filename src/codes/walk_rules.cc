#include "codes/walk_rules.h"

#include <string_view>

#include "codes/code_table.h"
#include "codes/day_number.h"
#include "codes/line_context.h"
#include "codes/read_number.h"
#include "codes/rewrite_line.h"
#include "codes/walk_state.h"
#include "strings/text.h"

namespace codewash {
namespace {

constexpr std::size_t npos = std::string::npos;

// The text of a code whose "@" stands at `p`, collected as the walk does: through the next
// "@" when there is one, else from the byte after the "@" to the end of the line.
std::string CollectCode(std::string_view line, std::size_t p) {
  const std::size_t close = line.find('@', p + 1);
  return std::string(close == npos ? line.substr(p + 1) : line.substr(p, close - p + 1));
}

bool ContainsInCapitals(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (EqualsInCapitals(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

}  // namespace

std::string ClockValue(LineClock& clock, int index) {
  switch (index) {
    case 241:
    case 264:
      return clock.Time().substr(0, 5);
    case 261:
      return std::string("12-27-").append(LastCharacters(clock.Date(), 2));
    case 262: {
      // Four digits of the year give this date the same "MM-DD-YYYY" form as the clock's, so both
      // can go to DaysBetween.
      const std::string december = std::string("12-27-").append(LastCharacters(clock.Date(), 4));
      return std::to_string(DaysBetween(december, clock.Date()));
    }
    case 289:
      return std::to_string(DaysBetween(clock.Date(), clock.Date()));
    default:  // 242, 243, 263
      return ShortDate(clock.Date());
  }
}

std::string ClockValue(WalkState& state, int index) { return ClockValue(state.clock(), index); }

bool DropUploadLine(WalkState& state) {
  std::string& line = state.line();
  if (TrimBlanks(line).substr(0, 14) == "| Uploaded by:") {
    line = kDeleteLine;
    return true;
  }
  state.ReplaceEvery(state.table().Compare(236), "", 236);
  return false;
}

void ExpandDelayCode(WalkState& state) {
  std::string& line = state.line();
  const std::size_t p = line.find("@DELAY:");
  if (p == npos) return;
  if (line.size() - p < 10) {
    state.context().Fail(kInvalidArgument,
                         "delay code " + std::string(line.substr(p)) + " lacks its two digits");
  }
  // The cut goes by count: "@DELAY:05@" is seven bytes of opening, two digits and the closing "@".
  line.replace(p, 10, 11, ' ');
  // This edit went past ReplaceEvery, so its marks are set here. The longest code has 18 bytes, so
  // one that the edit joined together starts at most 17 bytes before it.
  state.SurveyRange(p >= 17 ? p - 17 : 0, p + 11, 244);
  state.ReplaceEvery(state.table().Compare(244), std::string(11, ' '), 244);
}

void ExpandConferenceCode(WalkState& state) {
  // Looked up before any edit, since the first replacement takes away the very text that decides
  // the second.
  const bool named = state.line().find("@INCONF@") != npos;
  if (named) state.ReplaceEvery("@INCONF@", kConferenceName, 245);
  state.ReplaceEvery(state.table().Compare(245), named ? kConferenceName : "", 245);
}

bool MentionsTransfer(std::string_view line) {
  return ContainsInCapitals(line, "PROT") || ContainsInCapitals(line, "DOWNL") ||
         ContainsInCapitals(line, "TRANS");
}

void ExpandOptionText(WalkState& state) {
  const bool transfer = MentionsTransfer(state.line());
  state.ReplaceEvery(state.table().Compare(246), transfer ? kSampleFileName : "", 246);
}

bool FillsAValue(const CodeEntry& entry) {
  switch (entry.index) {
    case 218:
    case 244:
    case 245:
    case 246:
    case 296:
      return true;
    default:
      return entry.rule == CodeRule::kSample || entry.rule == CodeRule::kClock;
  }
}

namespace {

// Every code that starts with `opening` and runs to the next "@"; one without it is text.
void KeepArgumentCodes(WalkState& state, std::string_view opening, int index) {
  std::string& line = state.line();
  for (std::size_t p = line.find(opening); p != npos; p = line.find(opening, p)) {
    const std::size_t close = line.find('@', p + 1);
    if (close == npos) break;
    const std::string stand_in = KeepCode(state.context(), line.substr(p, close - p + 1));
    line.replace(p, close - p + 1, stand_in);
    p += stand_in.size();
  }
  // The replacements moved the bytes behind them, so the whole line is surveyed anew for the
  // entries after this one.
  state.Survey(index);
}

void KeepEvery(WalkState& state, std::string_view code, int index) {
  if (state.line().find(code) == npos) return;
  state.ReplaceEvery(code, KeepCode(state.context(), code), index);
}

}  // namespace

void KeepFilledCodes(WalkState& state, int index) {
  switch (index) {
    case 218:
      KeepArgumentCodes(state, "@ENV=", index);
      break;
    case 244:
      KeepArgumentCodes(state, "@DELAY:", index);
      break;
    case 296:
      KeepArgumentCodes(state, "@POS:", index);
      break;
    case 245:
      KeepEvery(state, "@INCONF@", index);
      KeepEvery(state, state.table().Compare(index), index);
      break;
    default:
      KeepEvery(state, state.table().Compare(index), index);
  }
}

void ApplyBarRule(WalkState& state) {
  // Decided before the bars go: "|A|B" becomes " A B", but "A|B" becomes "AB".
  const bool leading = TrimBlanks(state.line()).substr(0, 1) == "|";
  state.ReplaceEvery("|", leading ? " " : "", 295);
}

void ExpandPositionCode(WalkState& state) {
  const std::string_view line = state.line();
  const std::size_t p = line.find("@POS:");
  if (p == npos) return;
  // An own copy, because ReplaceEvery swaps the line's buffer while it still needs the text to
  // find.
  const std::string code = CollectCode(line, p);
  const int column =
      ReadNumber(std::string_view(code).substr(std::min<std::size_t>(5, code.size()), 2));
  // Columns count from 1 and p from 0. In "AB@POS:10@C" p is 2, so 10 - 3 = 7 blanks put the C in
  // column 10. Signed numbers let a column left of the code come out negative instead of wrapping.
  const long long count = static_cast<long long>(column) - static_cast<long long>(p + 1);
  if (count < 0) {
    state.context().Fail(kInvalidArgument, "position code " + code + " stands left of its column");
  }
  state.ReplaceEvery(code, std::string(static_cast<std::size_t>(count), ' '), 296);
  state.ReplaceEvery("@POS:", "", 296);
}

}  // namespace codewash
