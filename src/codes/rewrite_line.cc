#include "codes/rewrite_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "codes/colour_sweep.h"
#include "codes/environment_codes.h"
#include "codes/line_clock.h"
#include "codes/line_context.h"
#include "codes/read_number.h"
#include "codes/walk_rules.h"
#include "codes/walk_state.h"
#include "runtime/handler.h"
#include "strings/byte_block.h"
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

// AppendBarEntries on a line that holds entry 236's text: the text goes first, then the bars.
void AppendBarEntriesWithUpload(std::string_view line, std::string& out) {
  const std::string without_upload = ReplaceAll(line, FixedCodeTable().Compare(236), "");
  const std::string_view trimmed = TrimBlanks(without_upload);
  const std::size_t start = out.size();
  if (trimmed.starts_with('|')) {
    out.append(without_upload);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '|', ' ');
    return;
  }
  for (const char c : without_upload) {
    if (c != '|') out.push_back(c);
  }
}

// The entry that removes the colour code at `at` first: one of 1 to 212, or with first digit
// 0 one of 222 to 235 or 294; 0 for no listed colour code.
int ListedColourIndex(std::string_view line, std::size_t at) {
  if (line.size() - at < 4 || line[at + 1] != 'X') return 0;
  const char first = line[at + 2], second = line[at + 3];
  if (const int index = ColourCodeIndex(first, second); index != 0) return index;
  return LaterColourCodeIndex(first, second);
}

#if defined(__wasm__)
// A module is downloaded: only a line of text and listed colour codes, the commonest with "@",
// goes in one pass, which takes a small part of the code the reading of every simple code
// takes. Codes never overlap and no removal forms one, every "@" starting one still whole.
class SimpleCodes {
 public:
  SimpleCodes(LineContext&, LineClock&, std::string_view line) : line_(line) {}

  bool Read() const {
    for (std::size_t at = line_.find('@'); at != std::string_view::npos;
         at = line_.find('@', at + 4)) {
      if (ListedColourIndex(line_, at) == 0) return false;
    }
    return true;
  }

  void AppendTo(std::string& out) const {
    const std::size_t first = std::min(line_.find('@'), line_.size());
    out.append(line_.substr(0, first));
    for (std::size_t at = first; at < line_.size();) {
      const std::size_t next = std::min(line_.find('@', at + 4), line_.size());
      out.append(line_.substr(at + 4, next - at - 4));
      at = next;
    }
  }

 private:
  std::string_view line_;
};
#else
// True when `text` stands in `line` at `at`; codes are a few bytes, compared here rather than
// by a library call.
bool StandsAt(std::string_view line, std::size_t at, std::string_view text) {
  if (at > line.size() || line.size() - at < text.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (line[at + k] != text[k]) return false;
  }
  return true;
}

// The codes that a line may hold for SimpleCodes to give the walk's result in one pass: the
// listed colour codes, the codes the walk removes or fills with a fixed value or a clock
// value, "@INCONF@", the option text, one delay code and position codes. Each is found by its
// own text alone: no text any rule looks for is a prefix of another's, so at a code's "@"
// only its own entry ever matches.
class SimpleCodeKinds {
 public:
  static constexpr std::string_view kConference = "@INCONF@";
  static constexpr std::string_view kDelay = "@DELAY:";
  static constexpr std::size_t kDelaySize = 10;  // "@DELAY:" and the three bytes it takes
  static constexpr std::string_view kPosition = "@POS:";
  static constexpr std::string_view kOptionText = "@OPTEXT@";

  SimpleCodeKinds() {
    const CodeTable& table = FixedCodeTable();
    std::array<std::string_view, CodeTable::kLast + 3> texts{};
    for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) texts[i] = table.Compare(i);
    texts[CodeTable::kLast + 1] = kConference;
    texts[CodeTable::kLast + 2] = kDelay;
    colour_texts_ = true;
    for (const std::string_view text : texts) {
      if (text.size() >= 2 && text[0] == '@') {
        by_second_[static_cast<unsigned char>(text[1])].push_back(text.substr(1));
      }
      if (text.starts_with("@X") && text.size() != 4) colour_texts_ = false;
    }
    // `text` as the only text looked for at an "@" that starts it, `own` apart.
    auto alone = [&](std::string_view text, std::string_view own = {}) {
      for (const std::string_view other : texts) {
        if (other.empty() || other == text || other == own) continue;
        if (other.starts_with(text) || text.starts_with(other)) return false;
      }
      return true;
    };
    for (int i = 213; i <= CodeTable::kLast; ++i) {
      const CodeEntry& entry = table[i];
      const std::string_view text = entry.compare.view();
      const bool value = entry.rule == CodeRule::kSample || entry.rule == CodeRule::kClock;
      if ((entry.rule != CodeRule::kRemoved && !value) || entry.argument || text.size() < 3 ||
          text.front() != '@' || text.back() != '@' ||
          text.substr(1, text.size() - 2).find('@') != std::string_view::npos || !alone(text) ||
          entry.sample.find_first_of("@|") != std::string_view::npos) {
        continue;
      }
      kind_[i] = value ? Kind::kFilled : Kind::kRemoved;
    }
    conference_ = alone(kConference);
    // The delay entry's own text, "@DELAY:@", stands only where the byte after the colon is
    // an "@", which a simple delay code never has.
    delay_ = alone(kDelay, table.Compare(244));
    position_ = table.Compare(296) == kPosition && alone(kPosition);
    option_text_ = table.Compare(246) == kOptionText && alone(kOptionText);
  }

  enum class Kind : std::uint8_t { kNone, kRemoved, kFilled };
  Kind kind(int index) const { return kind_[index]; }
  bool conference() const { return conference_; }
  bool delay() const { return delay_; }
  bool position() const { return position_; }
  bool option_text() const { return option_text_; }
  /// True when every text looked for that starts "@X" is a colour code of four bytes.
  bool colour_texts() const { return colour_texts_; }
  /// True when a text some rule looks for may start at an "@" that `run` follows: the bytes
  /// up to the next "@", or to the line's end when `ends`, which begin it or which it begins.
  bool MayStartText(std::string_view run, bool ends) const {
    if (run.empty()) return !ends;
    for (const std::string_view rest : by_second_[static_cast<unsigned char>(run[0])]) {
      if (run.size() >= rest.size() ? StandsAt(run, 0, rest) : !ends && StandsAt(rest, 0, run)) {
        return true;
      }
    }
    return false;
  }

 private:
  std::array<Kind, CodeTable::kLast + 1> kind_{};
  std::array<std::vector<std::string_view>, 256> by_second_;  // the texts after their "@"
  bool conference_ = false, delay_ = false, position_ = false, option_text_ = false;
  bool colour_texts_ = false;
};

const SimpleCodeKinds& SimpleKinds() {
  static const SimpleCodeKinds kinds;
  return kinds;
}

// One code of a line that SimpleCodes takes: where it stands, its entry, how many bytes it
// takes, what takes its place, and whether its last byte is an "@". Left without initial
// values, as a line holds only a few of the codes it has room for.
struct SimpleCode {
  std::uint32_t at;
  std::uint16_t index;  // kNeverTaken for an "@" no rule takes
  std::uint8_t size;
  bool closing;
  const char* replacement;
  std::uint32_t replacement_size;
  std::uint8_t clock_slot;  // kNoClock unless the entry is a clock's
  bool kept;                // a filled code the run keeps as it is written

  std::string_view Replacement() const { return {replacement, replacement_size}; }
};

// Reads a line without "|" whose every "@" starts or closes a simple code (SimpleCodeKinds)
// and checks that the walk would give what putting each code's replacement in its place gives:
// a match needs an "@", and replacements hold none, so only a closing "@" could start a code
// the walk did not see at first, when what comes to follow it begins a text some rule looks
// for. The clock values are read in the walk's order. False when any of that fails.
class SimpleCodes {
 public:
  static constexpr std::size_t kMost = 48;

  SimpleCodes(LineContext& context, LineClock& clock, std::string_view line)
      : context_(context), clock_(clock), line_(line), kinds_(SimpleKinds()) {}

  bool Read() {
    const SimpleCodeKinds& kinds = kinds_;
    const CodeTable& table = FixedCodeTable();
    const std::size_t n = line_.size();
    if (n > UINT32_MAX) return false;  // places are kept in 32 bits
    bool delayed = false, positioned = false, optioned = false;
    std::uint32_t clocks = 0;  // a bit for each clock entry in the line, in entry order
    MarkAts();
    for (std::size_t at = NextAt(0); at != std::string_view::npos;) {
      if (count_ == kMost) return false;
      SimpleCode& code = codes_[count_++];
      code = {static_cast<std::uint32_t>(at), 0, 4, false, nullptr, 0, kNoClock, false};
      if (const int index = ListedColourIndex(line_, at); index != 0) {
        code.index = static_cast<std::uint16_t>(index);
      } else if (const int index = table.FindAt(line_, at, 212);
                 index != 0 && kinds.kind(index) != SimpleCodeKinds::Kind::kNone) {
        const CodeEntry& entry = table[index];
        if (context_.keep_macros && kinds.kind(index) == SimpleCodeKinds::Kind::kFilled) {
          Keep(at, entry.index, entry.compare.view().size());
          at = NextAt(at + code.size);
          continue;
        }
        code = {static_cast<std::uint32_t>(at),
                entry.index,
                static_cast<std::uint8_t>(entry.compare.view().size()),
                true,
                entry.sample.data(),
                static_cast<std::uint32_t>(entry.sample.size()),
                kNoClock, false};
        if (entry.rule == CodeRule::kClock) {
          code.clock_slot = static_cast<std::uint8_t>(ClockSlot(index));
          clocks |= 1u << code.clock_slot;
        }
      } else if (kinds.conference() && StandsAt(line_, at, SimpleCodeKinds::kConference)) {
        if (context_.keep_macros) {
          Keep(at, 245, SimpleCodeKinds::kConference.size());
          at = NextAt(at + code.size);
          continue;
        }
        code = {static_cast<std::uint32_t>(at),
                245,
                static_cast<std::uint8_t>(SimpleCodeKinds::kConference.size()),
                true,
                kConferenceName.data(),
                static_cast<std::uint32_t>(kConferenceName.size()),
                kNoClock, false};
      } else if (kinds.delay() && !context_.keep_macros && !delayed &&
                 StandsAt(line_, at, SimpleCodeKinds::kDelay) &&
                 n - at >= SimpleCodeKinds::kDelaySize && line_[at + 7] != '@' &&
                 line_[at + 8] != '@') {
        // Only the first delay code is cut by its place; one alone needs no other.
        delayed = true;
        code = {static_cast<std::uint32_t>(at),
                244,
                static_cast<std::uint8_t>(SimpleCodeKinds::kDelaySize),
                line_[at + 9] == '@',
                kDelayBlanks.data(),
                static_cast<std::uint32_t>(kDelayBlanks.size()),
                kNoClock, false};
      } else if (kinds.position() && !context_.keep_macros &&
                 StandsAt(line_, at, SimpleCodeKinds::kPosition)) {
        // Runs to the next "@"; what it becomes depends on where it lands, settled below.
        const std::size_t close = line_.find('@', at + SimpleCodeKinds::kPosition.size());
        if (close == std::string_view::npos || close - at >= 255) return false;
        positioned = true;
        code = {static_cast<std::uint32_t>(at),
                296,
                static_cast<std::uint8_t>(close - at + 1),
                true,
                nullptr,
                0,
                kNoClock, false};
      } else if (kinds.option_text() && StandsAt(line_, at, SimpleCodeKinds::kOptionText)) {
        if (context_.keep_macros) {
          Keep(at, 246, SimpleCodeKinds::kOptionText.size());
          at = NextAt(at + code.size);
          continue;
        }
        // What it becomes depends on the words of the line as its entry finds it, settled below.
        optioned = true;
        code = {static_cast<std::uint32_t>(at),
                246,
                static_cast<std::uint8_t>(SimpleCodeKinds::kOptionText.size()),
                true,
                nullptr,
                0,
                kNoClock, false};
      } else if (const std::size_t size = StaysAsWritten(at); size != 0) {
        code = {static_cast<std::uint32_t>(at),
                kNeverTaken,
                static_cast<std::uint8_t>(size),
                false,
                line_.data() + at,
                static_cast<std::uint32_t>(size),
                kNoClock, false};
      } else {
        return false;
      }
      at = NextAt(at + code.size);
    }
    if (clocks != 0) {
      // One after the other in a text of their own, then pointed to once all are in place.
      std::array<std::size_t, kClockEntries.size() + 1> starts{};
      for (int slot = 0; slot < static_cast<int>(kClockEntries.size()); ++slot) {
        starts[slot] = clock_values_.size();
        if ((clocks >> slot & 1) != 0)
          clock_values_.append(ClockValue(clock_, kClockEntries[slot]));
      }
      starts.back() = clock_values_.size();
      if (clock_values_.find_first_of("@|") != std::string::npos) return false;
      for (std::size_t k = 0; k < count_; ++k) {
        SimpleCode& code = codes_[k];
        if (code.clock_slot == kNoClock) continue;
        code.replacement = clock_values_.data() + starts[code.clock_slot];
        code.replacement_size =
            static_cast<std::uint32_t>(starts[code.clock_slot + 1] - starts[code.clock_slot]);
      }
    }
    if (optioned) FillOptionText();
    if (positioned && !PlacePositionCodes()) return false;
    for (std::size_t k = 0; k < count_; ++k) {
      if (codes_[k].closing && !ClosingStaysAlone(k)) return false;
    }
    return true;
  }

  // Appends the line with each code's replacement in its place. A kept code stays as it is
  // written, or as its stand-in when every code is read after the line's own.
  void AppendTo(std::string& out) const {
    std::size_t from = 0;
    for (std::size_t k = 0; k < count_; ++k) {
      const SimpleCode& code = codes_[k];
      out.append(line_.data() + from, code.at - from);
      if (!code.kept) {
        out.append(code.Replacement());
      } else if (context_.all_codes) {
        out.append(KeepCode(context_, line_.substr(code.at, code.size)));
      } else {
        out.append(line_.data() + code.at, code.size);
      }
      from = code.at + code.size;
    }
    out.append(line_.data() + from, line_.size() - from);
  }

 private:
  static constexpr std::array<int, 8> kClockEntries = {241, 242, 243, 261, 262, 263, 264, 289};
  static constexpr std::string_view kDelayBlanks = "           ";  // 11 blanks
  static constexpr std::string_view kStandIn = "\x1A";  // how a kept code begins in the walk

  // A short line's "@"s are found in one look at its bytes, sixteen at a time, as bits.
  void MarkAts() {
    const std::size_t n = line_.size();
    if (n > 64) return;
    std::size_t k = 0;
    for (; n - k >= kByteBlock; k += kByteBlock) {
      ats_ |= std::uint64_t{ByteBlockMask(LoadByteBlock(line_.data() + k) == '@')} << k;
    }
    for (; k < n; ++k) ats_ |= std::uint64_t{line_[k] == '@'} << k;
    marked_ = true;
  }

  // The first "@" at or after `from`, or npos.
  std::size_t NextAt(std::size_t from) const {
    if (!marked_) return FindByteNear(line_, from, '@');
    const std::uint64_t left = from >= 64 ? 0 : ats_ & (~std::uint64_t{0} << from);
    return left == 0 ? std::string_view::npos : static_cast<std::size_t>(std::countr_zero(left));
  }

  static constexpr std::uint16_t kNeverTaken = 0xFFFF;
  static constexpr std::uint8_t kNoClock = 0xFF;
  static constexpr std::string_view kBlanks =
      "                                                                                "
      "                                                ";  // 128

  // The size of what stays as written from the "@" at `at`, which starts no code of
  // SimpleCodeKinds: the "@" alone, when what follows it is the line's end or a byte that
  // follows no "@" of a text any rule looks for; a colour code no entry holds, when every text
  // looked for that starts "@X" is a listed colour code. 0 when neither.
  std::size_t StaysAsWritten(std::size_t at) const {
    const SimpleCodeKinds& kinds = kinds_;
    const std::size_t n = line_.size();
    if (at + 1 == n) return 1;
    if (n - at >= 4 && line_[at + 1] == 'X' && kinds.colour_texts()) {
      const char first = line_[at + 2], second = line_[at + 3];
      if (first != '@' && second != '@' && ColourCodeIndex(first, second) == 0 &&
          LaterColourCodeIndex(first, second) == 0) {
        return 4;
      }
    }
    if (line_[at + 1] == '@') return 0;
    const std::size_t next = std::min(NextAt(at + 1), n);
    return kinds.MayStartText(line_.substr(at + 1, next - at - 1), next == n) ? 0 : 1;
  }

  // The option text's entry reads the line as the entries before it left it: the codes of
  // those replaced, the others as written.
  void FillOptionText() {
    std::string& seen = option_line_;
    const std::size_t start = seen.size();
    std::size_t from = 0;
    for (std::size_t k = 0; k < count_; ++k) {
      const SimpleCode& code = codes_[k];
      seen.append(line_.data() + from, code.at - from);
      if (code.index < 246) {
        seen.append(code.Replacement());
      } else {
        seen.append(line_.data() + code.at, code.size);
      }
      from = code.at + code.size;
    }
    seen.append(line_.data() + from, line_.size() - from);
    const bool transfer = MentionsTransfer(std::string_view(seen).substr(start));
    seen.resize(start);
    for (std::size_t k = 0; k < count_; ++k) {
      SimpleCode& code = codes_[k];
      if (code.index != 246) continue;
      code.replacement = transfer ? kSampleFileName.data() : nullptr;
      code.replacement_size = transfer ? static_cast<std::uint32_t>(kSampleFileName.size()) : 0;
    }
  }

  // The position entry, last of all, finds the first position code where the line then
  // stands, with every other code already replaced: that code and each written the same way
  // become the blanks up to its column, and the others lose their "@POS:". False when the
  // code stands right of its column, which the walk fails on.
  bool PlacePositionCodes() {
    std::size_t place = 0;  // in the rewritten line
    std::size_t from = 0;
    for (std::size_t k = 0; k < count_; ++k) {
      const SimpleCode& code = codes_[k];
      place += code.at - from;
      from = code.at + code.size;
      if (code.index != 296) {
        place += code.replacement_size;
        continue;
      }
      const std::string_view text = line_.substr(code.at, code.size);
      const int column = ReadNumber(text.substr(SimpleCodeKinds::kPosition.size(), 2));
      const long long count = static_cast<long long>(column) - static_cast<long long>(place + 1);
      if (count < 0 || static_cast<std::size_t>(count) > kBlanks.size()) return false;
      for (std::size_t j = k; j < count_; ++j) {
        SimpleCode& other = codes_[j];
        if (other.index != 296) continue;
        if (line_.substr(other.at, other.size) == text) {
          other.replacement = kBlanks.data();
          other.replacement_size = static_cast<std::uint32_t>(count);
        } else {
          other.replacement = line_.data() + other.at + SimpleCodeKinds::kPosition.size();
          other.replacement_size =
              static_cast<std::uint32_t>(other.size - SimpleCodeKinds::kPosition.size());
        }
      }
      return true;
    }
    return true;
  }

  // Code `count_ - 1`, of entry `index` at `at`, as a filled code kept: the walk puts a
  // stand-in without "@" in its place, as a replacement holds none.
  void Keep(std::size_t at, int index, std::size_t size) {
    codes_[count_ - 1] = {static_cast<std::uint32_t>(at),
                          static_cast<std::uint16_t>(index),
                          static_cast<std::uint8_t>(size),
                          true,
                          kStandIn.data(),
                          static_cast<std::uint32_t>(kStandIn.size()),
                          kNoClock,
                          true};
  }

  static int ClockSlot(int index) {
    return static_cast<int>(std::find(kClockEntries.begin(), kClockEntries.end(), index) -
                            kClockEntries.begin());
  }

  // True when no text any rule looks for ever starts at the closing "@" of code `k`: what
  // follows it until its entry takes it is a byte that follows no "@" of such a text.
  bool ClosingStaysAlone(std::size_t k) const {
    const SimpleCodeKinds& kinds = kinds_;
    const int index = codes_[k].index;
    std::size_t at = codes_[k].at + codes_[k].size;
    for (std::size_t j = k + 1;; ++j) {
      if (at == line_.size()) return true;
      if (j == count_ || codes_[j].at != at) {
        const std::size_t next = j == count_ ? line_.size() : codes_[j].at;
        return !kinds.MayStartText(line_.substr(at, next - at), j == count_);
      }
      // A code taken at or after this one's entry still stands, "@" first, until then.
      if (codes_[j].index >= index) return true;
      if (codes_[j].replacement_size != 0)
        return !kinds.MayStartText(codes_[j].Replacement(), false);
      at += codes_[j].size;
    }
  }

  LineContext& context_;
  LineClock& clock_;
  std::string_view line_;
  std::array<SimpleCode, kMost> codes_;
  std::size_t count_ = 0;
  std::string clock_values_;
  std::string option_line_;  // the line as the option text's entry reads it
  const SimpleCodeKinds& kinds_;
  std::uint64_t ats_ = 0;  // a bit for each "@" of a short line
  bool marked_ = false;
};
#endif

}  // namespace

bool AppendWithSimpleCodes(LineContext& context, LineClock& clock, std::string_view line,
                           std::string& out) {
  if (LacksDescription(line)) return false;
  LineGroupScope scope(context, HandlerGroup::kRewriting);
  SimpleCodes codes(context, clock, line);
  if (!codes.Read()) return false;
  codes.AppendTo(out);
  return true;
}

bool RewritesOnlyBars(std::string_view line) {
  return !LacksDescription(line) && !SlashRuleApplies(line);
}

void AppendBarEntries(std::string_view line, std::string& out) {
  AppendBarEntries(line, TrimBlanks(line), out);
}

void AppendBarEntries(std::string_view line, std::string_view trimmed, std::string& out) {
  if (trimmed.starts_with("| Uploaded by:")) {
    out.append(kDeleteLine);
    return;
  }
  // Bars are few in a line and each is found by a search that goes through the bytes in bulk;
  // entry 236's text, as the table writes it in capitals, can only stand at one.
  const std::string_view upload = FixedCodeTable().Compare(236);
  const std::size_t start = out.size();
  if (trimmed.starts_with('|')) {
    out.append(line);
    char* const end = out.data() + out.size();
    for (char* bar = out.data() + start;
         (bar = static_cast<char*>(std::memchr(bar, '|', static_cast<std::size_t>(end - bar))));) {
      if (std::string_view(bar, static_cast<std::size_t>(end - bar)).starts_with(upload)) {
        out.resize(start);
        return AppendBarEntriesWithUpload(line, out);
      }
      *bar++ = ' ';
    }
    return;
  }
  // Bars stand a few words apart: the text between them goes in bulk.
  for (std::size_t from = 0; from <= line.size();) {
    const std::size_t bar = std::min(line.find('|', from), line.size());
    if (line.substr(bar).starts_with(upload)) {
      out.resize(start);
      return AppendBarEntriesWithUpload(line, out);
    }
    out.append(line.substr(from, bar - from));
    from = bar + 1;
  }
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

  // Colour codes and codes of fixed values go in one pass, as the walk would take them.
  if (!Holds(line, '|')) {
    SimpleCodes codes(context, clock, line);
    if (codes.Read()) {
      std::string& out = context.walk_scratch;
      out.clear();
      codes.AppendTo(out);
      line.swap(out);
      return;
    }
  }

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
