#include "codes/all_codes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codes/extended_codes.h"
#include "codes/line_clock.h"
#include "codes/line_context.h"
#include "codes/rewrite_line.h"
#include "codes/walk_rules.h"
#include "codes/width_field.h"
#include "strings/text.h"

namespace codewash {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// A code of the pass standing at some "@" of the line.
struct Match {
  const ExtendedCode* code = nullptr;
  std::size_t end = 0;  // behind its closing byte
  std::optional<WidthSuffix> suffix;
};

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// At most one code can stand at an "@": colour digits never begin a name, and a name is read
// whole up to the ":" or "@" behind it. The work is bounded by the longest code.
Match MatchAt(std::string_view line, std::size_t at) {
  Match match;
  if (line.size() - at >= 4 && line[at + 1] == 'X') {
    match.code = FindExtendedColour(line[at + 2], line[at + 3]);
    if (match.code != nullptr) {
      match.end = at + 4;
      return match;
    }
  }
  std::size_t next = at + 1;
  while (next < line.size() && IsCapital(line[next]) && next - at <= kLongestExtendedName) ++next;
  const std::string_view name = line.substr(at + 1, next - at - 1);
  if (name.empty() || name.size() > kLongestExtendedName || next == line.size()) return match;
  if (line[next] == '@') {
    match.code = FindExtendedMacro(ExtendedForm::kBare, name);
    // A hang-up code counts only as the first thing on the line.
    if (match.code != nullptr && match.code->rule == ExtendedRule::kFirstInLine && at != 0) {
      match.code = nullptr;
    }
    match.end = next + 1;
  } else if (line[next] == ':') {
    match.suffix = ReadWidthSuffix(line, next + 1, &match.end);
    if (match.suffix) match.code = FindExtendedMacro(ExtendedForm::kWidth, name);
  }
  return match;
}

// A clock code's value is what the walk makes of its bare code with the same clock readings.
// Any clock a host gives passes the walk as it is, but a clock text holding what the walk acts
// on (a "|", an "@") does not; each is walked once a line.
class ClockValues {
 public:
  std::string Of(LineContext& context, LineClock& clock, const ExtendedCode& code) {
    for (const auto& [entry, text] : known_) {
      if (entry == code.entry) return text;
    }
    std::string bare = "@" + std::string(NameOf(code)) + "@";
    RewriteLineWithClock(context, bare, clock);
    return known_.emplace_back(code.entry, std::move(bare)).second;
  }

 private:
  std::vector<std::pair<int, std::string>> known_;
};

}  // namespace

void ApplyAllCodes(LineContext& context, std::string& line, LineClock& clock) {
  if (line == kDeleteLine) return;
  const std::string_view in(line);
  std::size_t at = in.find('@');
  if (at == npos) return;
  std::string out;
  std::size_t copied = 0;
  // The transfer test reads the line as the walk left it, so what the pass puts in or takes
  // out does not change it; it is made at most once, when an option-text field needs it.
  std::optional<bool> transfer;
  ClockValues clock_values;
  while (at != npos) {
    const Match match = MatchAt(in, at);
    if (match.code == nullptr) {
      at = in.find('@', at + 1);
      continue;
    }
    if (copied == 0) out.reserve(in.size() + 32);
    out.append(in.substr(copied, at - copied));
    std::string_view value;
    std::string clock_text;
    const bool filled = match.code->rule == ExtendedRule::kSample ||
                        match.code->rule == ExtendedRule::kClock ||
                        match.code->rule == ExtendedRule::kOptionText;
    if (filled && context.keep_macros) {
      out.append(in.substr(at, match.end - at));
      copied = match.end;
      at = in.find('@', copied);
      continue;
    }
    switch (match.code->rule) {
      case ExtendedRule::kSample:
        value = match.code->value;
        break;
      case ExtendedRule::kClock:
        clock_text = clock_values.Of(context, clock, *match.code);
        value = clock_text;
        break;
      case ExtendedRule::kOptionText:
        if (!transfer) transfer = MentionsTransfer(in);
        if (*transfer) value = kSampleFileName;
        break;
      case ExtendedRule::kRemoved:
      case ExtendedRule::kFirstInLine:
        break;
    }
    if (match.suffix) {
      AppendField(out, value, *match.suffix);
    } else {
      out.append(value);
    }
    context.CheckGrowth(out.size() + (in.size() - match.end));
    copied = match.end;
    at = in.find('@', copied);
  }
  if (copied == 0) return;
  out.append(in.substr(copied));
  line.swap(out);
}

}  // namespace codewash
