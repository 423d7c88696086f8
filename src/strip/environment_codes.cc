#include "strip/environment_codes.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "strings/replace_every.h"
#include "strip/environment.h"
#include "strip/line_pieces.h"
#include "strip/walk_state.h"

namespace codewash {
namespace {

constexpr std::string_view kOpen = "@ENV=";
constexpr std::string_view kClearToEnd = "@CLREOL@";
constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kReach = LinePieces::kReach;
static_assert(kReach == kClearToEnd.size() - 1, "edge views must hold any code but one byte");

std::string ValueOf(WalkState& state, std::string_view code) {
  return LookupEnvironment(state.run(), state.Environment(), EnvironmentCodeName(code));
}

// One round as written: the first code, collected from its "@" through the next "@" (or
// from the byte after it to the end of the line), and every copy of it become the value;
// then every "@CLREOL@" is removed. Returns false when the line holds no "@ENV=".
bool ExpandOneRound(WalkState& state) {
  std::string& line = state.line();
  const std::size_t p = line.find(kOpen);
  if (p == npos) return false;
  const std::size_t close = line.find('@', p + 1);
  const std::string code = close == npos ? line.substr(p + 1) : line.substr(p, close - p + 1);
  ReplaceEvery(line, code, ValueOf(state, code), state.scratch());
  ReplaceEvery(line, kClearToEnd, "", state.scratch());
  return true;
}

// True when `window` holds "@ENV=" or "@CLREOL@" over some byte of the `size` bytes at
// `begin`, or, for no bytes, across the place where they stood.
bool FormsCode(std::string_view window, std::size_t begin, std::size_t size) {
  for (const std::string_view code : {kOpen, kClearToEnd}) {
    const std::size_t first = begin + 1 > code.size() ? begin + 1 - code.size() : 0;
    const std::size_t at = window.find(code, first);
    if (at != npos && at < begin + size) return true;
  }
  return false;
}

// True when piece `id`'s present text formed "@ENV=" or "@CLREOL@" across one of its edges
// (or across its place, when empty). A text longer than 2 * kReach is looked at near its
// edges only: a code wholly inside it is looked for once for all its copies.
bool FormsCodeAround(const LinePieces& pieces, int id) {
  const std::string_view text = pieces.Text(id);
  char window[4 * kReach];
  const std::size_t before = pieces.Before(id, window);
  if (text.size() <= 2 * kReach) {
    text.copy(window + before, text.size());
    const std::size_t after = pieces.After(id, window + before + text.size());
    return FormsCode(std::string_view(window, before + text.size() + after), before, text.size());
  }
  text.copy(window + before, kReach);
  if (FormsCode(std::string_view(window, before + kReach), before, kReach)) return true;
  text.substr(text.size() - kReach).copy(window, kReach);
  const std::size_t after = pieces.After(id, window + kReach);
  return FormsCode(std::string_view(window, kReach + after), 0, kReach);
}

enum class Outcome {
  kFinished,   // no "@ENV=" is left
  kRoundDone,  // a round is done but may have formed a code: its "@CLREOL@" step is next
  kOneByOne,   // nothing done; the next round must go the plain way
};

// A closed code of the line as pieces. Mostly the whole code is one piece; a closing "@"
// that also opens the next code is a piece of its own, shared by both codes.
struct Code {
  int open, body, close;  // the same piece unless an "@" is shared
  int next_copy = -1;     // the next code to the right with the same text
  enum State { kRaw, kReplaced, kBroken } state = kRaw;
};

// Rounds as the walk takes them, but each touching only the copies of its own code. That
// holds while no round forms a new "@ENV=" or "@CLREOL@" and no round takes the closing "@"
// of a code still to come: then the first "@ENV=" is always the leftmost code still raw, its
// copies are the raw codes with its text (less those whose "@" the copy before took), and
// every "@CLREOL@" step finds nothing. A code whose opening "@" a replaced code took is
// broken and stays as text.
Outcome ExpandByCopies(WalkState& state) {
  std::string& line = state.line();
  if (line.find(kClearToEnd) != npos) return Outcome::kOneByOne;
  const std::string_view text(line);

  LinePieces pieces;
  std::vector<Code> codes;
  std::vector<std::string_view> texts;
  int unclosed = -1;     // the opening "@" of a last code without a closing one
  std::size_t from = 0;  // the first byte not yet in a piece
  int shared = -1;       // the previous code's closing "@" when it opens this code
  for (std::size_t p = text.find(kOpen); p != npos;) {
    if (shared < 0 && p > from) pieces.Append(text.substr(from, p - from));
    const std::size_t close = text.find('@', p + 1);
    if (close == npos) {
      unclosed = shared >= 0 ? shared : pieces.Append(text.substr(p, 1));
      from = p + 1;
      break;
    }
    const std::size_t next = text.find(kOpen, close);
    const std::size_t begin = shared >= 0 ? p + 1 : p;
    const std::size_t end = next == close ? close : close + 1;
    const int body = pieces.Append(text.substr(begin, end - begin));
    const int close_piece = next == close ? pieces.Append(text.substr(close, 1)) : body;
    codes.push_back({shared >= 0 ? shared : body, body, close_piece});
    texts.push_back(text.substr(p, close + 1 - p));
    shared = next == close ? close_piece : -1;
    from = close + 1;
    p = next;
  }
  if (from < text.size()) pieces.Append(text.substr(from));

  // Copies of one text are chained left to right through an open-addressing table.
  std::size_t slots = 16;
  while (slots < 2 * codes.size()) slots *= 2;
  std::vector<int> first(slots, -1);
  std::vector<int> last(codes.size(), -1);
  const std::hash<std::string_view> hash;
  for (int k = 0; k < static_cast<int>(codes.size()); ++k) {
    std::size_t slot = hash(texts[k]) & (slots - 1);
    while (first[slot] >= 0 && texts[first[slot]] != texts[k]) slot = (slot + 1) & (slots - 1);
    if (first[slot] < 0) {
      first[slot] = k;
      last[k] = k;
    } else {
      codes[last[first[slot]]].next_copy = k;
      last[first[slot]] = k;
    }
  }

  std::deque<std::string> values;  // stable storage for the pieces' new texts
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k].state != Code::kRaw) continue;
    values.push_back(ValueOf(state, texts[k]));
    const std::string_view value = values.back();
    bool formed = value.find(kClearToEnd) != npos;
    for (int c = static_cast<int>(k); c >= 0; c = codes[c].next_copy) {
      Code& code = codes[c];
      if (code.state != Code::kRaw) continue;
      // Taking an "@" that closes a raw code to the left changes what that code collects.
      if (c > 0 && codes[c - 1].close == code.open && codes[c - 1].state == Code::kRaw) {
        formed = true;
      }
      if (c + 1 < static_cast<int>(codes.size()) && codes[c + 1].open == code.close) {
        codes[c + 1].state = Code::kBroken;
      }
      // Shared "@"s go first, so that an emptied body still links to live neighbours.
      if (code.close != code.body) pieces.Set(code.close, "");
      if (code.open != code.body) pieces.Set(code.open, "");
      pieces.Set(code.body, value);
      code.state = Code::kReplaced;
      if (!formed) formed = FormsCodeAround(pieces, code.body);
    }
    if (formed) {
      line = pieces.Join();
      return Outcome::kRoundDone;
    }
  }
  const bool unclosed_left = unclosed >= 0 && !pieces.Text(unclosed).empty();
  line = pieces.Join();
  return unclosed_left ? Outcome::kOneByOne : Outcome::kFinished;
}

// Rounds taken one code at a time while each code has no copy but itself: the line is the
// edited text before the last edit (`head`) and the untouched rest of the line as it was, so
// a round costs the length of its code and value, not of the line. After a replacement a new
// "@ENV=" can only start at most four bytes before it, and a "@CLREOL@" only across it. A
// round this way cannot take (a copy elsewhere, a code without its closing "@", a value with
// an "@", a "@CLREOL@" formed) leaves the line whole for the general rounds; returns false
// then, and true when no "@ENV=" is left.
bool ExpandOneByOne(WalkState& state) {
  std::string& line = state.line();
  if (line.find(kClearToEnd) != npos) return false;
  const std::string rest = line;   // the line as it was; its bytes from `taken` on are the tail
  std::vector<std::size_t> opens;  // every "@ENV=" of it
  std::unordered_map<std::string_view, std::vector<std::size_t>> codes;  // closed ones by text
  for (std::size_t p = rest.find(kOpen); p != npos; p = rest.find(kOpen, p + 1)) {
    opens.push_back(p);
    const std::size_t close = rest.find('@', p + 1);
    if (close != npos) codes[std::string_view(rest).substr(p, close - p + 1)].push_back(p);
  }
  std::string head;
  std::size_t taken = 0;      // bytes of `rest` moved into `head`
  std::size_t edited = 0;     // `head` is as it was in `rest` from here on
  std::size_t scan_from = 0;  // no "@ENV=" starts in the line before this
  auto pull = [&](std::size_t size) {
    if (head.size() >= size || taken == rest.size()) return;
    const std::size_t more = std::min(size - head.size(), rest.size() - taken);
    head.append(rest, taken, more);
    taken += more;
  };
  // Where the text as it was begins again: `head` from `edited` on, then the tail.
  auto original = [&] { return taken - (head.size() - edited); };
  auto whole = [&] {
    line = head;
    line.append(rest, taken);
  };
  for (;;) {
    pull(edited + 8);
    std::size_t p = head.find(kOpen, scan_from);
    if (p == npos || p >= edited) {
      const auto next = std::lower_bound(opens.begin(), opens.end(), original());
      if (next == opens.end()) {
        whole();
        return true;
      }
      p = *next - original() + edited;
      pull(p + kOpen.size());
    }
    // The code through its closing "@", all in `head`.
    std::size_t close = npos;
    for (std::size_t from = p + 1;;) {
      close = head.find('@', from);
      if (close != npos || taken == rest.size()) break;
      from = head.size();
      pull(head.size() + 64);
    }
    if (close == npos) {
      whole();
      return false;
    }
    const std::string code = head.substr(p, close - p + 1);
    pull(std::max(close + 1, edited) + code.size() + 8);
    // A copy further on: wholly in `head`, or starting in the text as it was (which `head`
    // holds more than a code's length of beyond the edits).
    if (head.find(code, close + 1) != npos) {
      whole();
      return false;
    }
    if (const auto copies = codes.find(code); copies != codes.end()) {
      // Behind the code itself: where its end stands in the text as it was, or further on.
      const std::size_t after = close + 1 >= edited ? close + 1 - edited + original() : original();
      if (std::lower_bound(copies->second.begin(), copies->second.end(), after) !=
          copies->second.end()) {
        whole();
        return false;
      }
    }
    const std::string value = ValueOf(state, code);
    if (value.find('@') != npos) {
      whole();
      return false;
    }
    const std::size_t tail_at = close + 1;
    const std::size_t old_edited = edited;
    head.replace(p, code.size(), value);
    edited =
        std::max(p + value.size(),
                 old_edited > tail_at ? old_edited - code.size() + value.size() : p + value.size());
    pull(edited + 8);
    const std::size_t window = p >= kReach ? p - kReach : 0;
    if (head.substr(window, p + value.size() + kReach - window).find(kClearToEnd) != npos) {
      whole();
      ReplaceEvery(line, kClearToEnd, "", state.scratch());
      return false;
    }
    scan_from = p >= 4 ? p - 4 : 0;
  }
}

}  // namespace

void ExpandEnvironmentCodes(WalkState& state) {
  if (ExpandOneByOne(state)) return;
  for (;;) {
    switch (ExpandByCopies(state)) {
      case Outcome::kFinished:
        return;
      case Outcome::kRoundDone:
        ReplaceEvery(state.line(), kClearToEnd, "", state.scratch());
        break;
      case Outcome::kOneByOne:
        if (!ExpandOneRound(state)) return;
        break;
    }
  }
}

}  // namespace codewash
