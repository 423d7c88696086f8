#include "codes/rewrite_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "codes/colour_sweep.h"
#include "codes/environment_codes.h"
#include "codes/line_clock.h"
#include "codes/line_context.h"
#include "codes/walk_rules.h"
#include "codes/walk_state.h"
#include "strings/text.h"

namespace codewash {
namespace {

bool Holds(const std::string& line, char c) {
  return std::memchr(line.data(), c, line.size()) != nullptr;
}

// A file-listing line (dashes of its date in columns 26 and 29) with nothing but blanks in
// columns 34 to 73 is trimmed and gets a stand-in description.
bool LacksDescription(std::string_view line) {
  if (line.size() < 29 || line[25] != '-' || line[28] != '-') return false;
  return TrimBlanks(line.size() > 33 ? line.substr(33, 40) : std::string_view()).empty();
}

void FillMissingDescription(std::string& line) {
  if (!LacksDescription(line)) return;
  line = std::string(TrimBlanks(line)).append("  Description not yet available");
}

// With the first "/" of the line in column 34, every "/" goes.
bool SlashRuleApplies(std::string_view line) {
  return line.size() > 33 && line[33] == '/' && line.substr(0, 33).find('/') == line.npos;
}

void ApplySlashRule(std::string& line) {
  if (!SlashRuleApplies(line)) return;
  std::erase(line, '/');
}

// Entries 213 to 296, taking only those whose code may be in the line. Returns early for an
// upload line: no later entry can match anything in the drop marker.
void WalkListedEntries(WalkState& state) {
  const CodeTable& table = state.table();
  for (int index = state.NextMarked(212); index != 0; index = state.NextMarked(index)) {
    if (index >= 222 && index <= 235) {
      // The colour codes with first digit 0 go in one sweep, as the removals 222 to 235 would.
      if (SweepColourCodes(ColourRun::kZeroFirst, state.line(), state.scratch())) {
        state.line().swap(state.scratch());
        state.Survey(235);
      }
      index = 235;
      continue;
    }
    if (state.context().keep_macros && FillsAValue(table[index])) {
      KeepFilledCodes(state, index);
      continue;
    }
    switch (index) {
      case 218:
        ExpandEnvironmentCodes(state);
        state.Survey(218);
        break;
      case 236:
        if (DropUploadLine(state)) return;
        break;
      case 244:
        ExpandDelayCode(state);
        break;
      case 245:
        ExpandConferenceCode(state);
        break;
      case 246:
        ExpandOptionText(state);
        break;
      case 295:
        ApplyBarRule(state);
        break;
      case 296:
        ExpandPositionCode(state);
        break;
      default: {
        const CodeEntry& entry = table[index];
        if (entry.rule == CodeRule::kSample) {
          state.ReplaceEvery(entry.compare.view(), entry.sample, index);
        } else if (entry.rule == CodeRule::kClock) {
          if (state.line().find(entry.compare.view()) == std::string::npos) break;
          state.ReplaceEvery(entry.compare.view(), ClockValue(state, index), index);
        } else {
          state.ReplaceEvery(entry.compare.view(), "", index);
        }
      }
    }
  }
}

// A line without "@" meets only the two entries whose texts have none: the upload line
// (236) and the bar (295). This is what the walk does to it, without the walk.
void ApplyBarEntries(std::string& line) {
  std::string out;
  AppendBarEntries(line, out);
  line.swap(out);
}

// True when the "@" at `at` starts a colour code that an entry removes: one of entries 1 to
// 212, or one with first digit 0 (entries 222 to 235 and 294).
bool ListedColourCode(std::string_view line, std::size_t at) {
  if (line.size() - at < 4 || line[at + 1] != 'X') return false;
  const char first = line[at + 2], second = line[at + 3];
  if (first == '0') return (second >= '0' && second <= '9') || (second >= 'A' && second <= 'F');
  return ColourCodeIndex(first, second) != 0;
}

// True when the "@" at `at` starts a listed colour code with first digit 0 other than "@X00":
// "@X01" to "@X0F", which entries 222 to 235 and 294 remove.
bool ListedZeroFirstColourCode(std::string_view line, std::size_t at) {
  if (line.size() - at < 4 || line[at + 1] != 'X' || line[at + 2] != '0') return false;
  const char second = line[at + 3];
  return (second >= '1' && second <= '9') || (second >= 'A' && second <= 'F');
}

// A line without "|" whose every "@" starts a colour code that `listed` accepts comes out of
// the walk as the line with those codes cut out: codes never overlap, so each keeps its four
// bytes until its entry removes it; no removal forms a code, since every "@" stands at the
// start of one still whole; and no other entry can match, lacking an "@" of its own. Cuts
// them in one pass and returns true when that holds; else leaves the line alone.
template <typename Listed>
bool CutColourCodes(std::string& line, Listed listed) {
  if (Holds(line, '|')) return false;
  const std::size_t first = line.find('@');
  if (first == std::string::npos) return true;
  for (std::size_t at = first; at != std::string::npos; at = line.find('@', at + 4)) {
    if (!listed(line, at)) return false;
  }
  std::size_t kept = first;
  for (std::size_t at = first; at != std::string::npos;) {
    const std::size_t next = std::min(line.find('@', at + 4), line.size());
    // The text up to the next code moves down over the cut ones.
    std::copy(line.begin() + at + 4, line.begin() + next, line.begin() + kept);
    kept += next - at - 4;
    at = next == line.size() ? std::string::npos : next;
  }
  line.resize(kept);
  return true;
}

}  // namespace

bool RewritesOnlyBars(std::string_view line) {
  return !LacksDescription(line) && !SlashRuleApplies(line);
}

void AppendBarEntries(std::string_view line, std::string& out) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.starts_with("| Uploaded by:")) {
    out.append(kDeleteLine);
    return;
  }
  // Entry 236 removes its text as the table writes it, in capitals.
  std::string without_upload;
  if (line.find(FixedCodeTable().Compare(236)) != std::string::npos) {
    without_upload = ReplaceAll(line, FixedCodeTable().Compare(236), "");
    line = without_upload;
    trimmed = TrimBlanks(line);
  }
  const std::size_t start = out.size();
  if (trimmed.starts_with('|')) {
    out.append(line);
    // Bars are few in a line: each is found by a search that goes through the bytes in bulk.
    char* const end = out.data() + out.size();
    for (char* bar = out.data() + start;
         (bar = static_cast<char*>(std::memchr(bar, '|', static_cast<std::size_t>(end - bar))));) {
      *bar++ = ' ';
    }
    return;
  }
  // Bars stand a few words apart: the text between them goes in bulk.
  for (std::size_t from = 0; from <= line.size();) {
    const std::size_t bar = std::min(line.find('|', from), line.size());
    out.append(line.substr(from, bar - from));
    from = bar + 1;
  }
}

bool AppendWithoutColourCodes(std::string_view line, std::string& out) {
  // As CutColourCodes decides, without the copy of the line that RewriteLine works on.
  if (LacksDescription(line)) return false;
  const std::size_t first = line.find('@');
  for (std::size_t at = first; at != std::string_view::npos; at = line.find('@', at + 4)) {
    if (!ListedColourCode(line, at)) return false;
  }
  out.append(line.substr(0, first));
  for (std::size_t at = first; at != std::string_view::npos;) {
    const std::size_t next = line.find('@', at + 4);
    out.append(line.substr(at + 4, std::min(next, line.size()) - at - 4));
    at = next;
  }
  return true;
}

void RewriteLine(LineContext& context, std::string& line) {
  LineClock clock(context);
  RewriteLineWithClock(context, line, clock);
}

void RewriteLineWithClock(LineContext& context, std::string& line, LineClock& clock) {
  LineGroupScope scope(context, HandlerGroup::kRewriting);
  FillMissingDescription(line);
  ApplySlashRule(line);
  if (!Holds(line, '@')) {
    if (Holds(line, '|')) ApplyBarEntries(line);
    return;
  }

  // Both colour sweeps would take such a line's codes; this takes them at once.
  if (CutColourCodes(line, ListedColourCode)) return;

  WalkState state(context, line, clock);
  if (SweepColourCodes(ColourRun::kMain, line, state.scratch())) line.swap(state.scratch());
  // A code the sweep's removals joined may be left; one of "@X01" to "@X0F" keeps its
  // bytes until its own entry removes it, as no other entry's text begins "@X0".
  if (CutColourCodes(line, ListedZeroFirstColourCode)) return;
  if (!Holds(line, '@')) {
    ApplyBarEntries(line);  // the line holds a bar, or the cut above would have taken it
    return;
  }
  state.Survey(212);
  WalkListedEntries(state);
}

}  // namespace codewash
