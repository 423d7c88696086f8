#include "strip/environment_codes.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "strip/environment.h"
#include "strip/replace_every.h"
#include "strip/walk_state.h"

namespace codewash {
namespace {

constexpr std::string_view kOpen = "@ENV=";
constexpr std::string_view kClearToEnd = "@CLREOL@";
constexpr std::size_t npos = std::string_view::npos;

// The code's text as the walk collects it from its "@" at `p`.
std::string_view CollectCode(std::string_view line, std::size_t p) {
  const std::size_t close = line.find('@', p + 1);
  return close == npos ? line.substr(p + 1) : line.substr(p, close - p + 1);
}

std::string ValueOf(WalkState& state, std::string_view code) {
  return LookupEnvironment(state.run(), state.Environment(), EnvironmentCodeName(code));
}

// The rounds one at a time, each searching the whole line: exact for every line, and used
// from the point where a round's edits have formed a new "@ENV=" or "@CLREOL@".
void ExpandRoundByRound(WalkState& state, bool clear_first) {
  std::string& line = state.line();
  if (clear_first) ReplaceEvery(line, kClearToEnd, "", state.scratch());
  for (std::size_t p = line.find(kOpen); p != npos; p = line.find(kOpen)) {
    const std::string code(CollectCode(line, p));
    const std::string value = ValueOf(state, code);
    ReplaceEvery(line, code, value, state.scratch());
    ReplaceEvery(line, kClearToEnd, "", state.scratch());
  }
}

// The line as a list of pieces: the text between codes, and the codes, each holding either
// its own text or, once its round has come, its value. Pieces are never empty.
class Pieces {
 public:
  static constexpr int kHead = 0, kTail = 1;

  Pieces() : pieces_{{{}, -1, kTail}, {{}, kHead, -1}} {}

  int Append(std::string_view text) {
    const int id = static_cast<int>(pieces_.size());
    const int last = pieces_[kTail].prev;
    pieces_.push_back({text, last, kTail});
    pieces_[last].next = id;
    pieces_[kTail].prev = id;
    return id;
  }

  // Gives piece `id` the text `text`; an empty text takes it out of the list.
  void Set(int id, std::string_view text) {
    Piece& piece = pieces_[id];
    piece.text = text;
    if (!text.empty()) return;
    pieces_[piece.prev].next = piece.next;
    pieces_[piece.next].prev = piece.prev;
  }

  // Up to `count` bytes before piece `id` and after it, with the piece's own text between.
  std::string Window(int id, std::size_t count, std::size_t* before) const {
    std::string left;
    for (int at = pieces_[id].prev; at != kHead && left.size() < count; at = pieces_[at].prev) {
      const std::string_view text = pieces_[at].text;
      const std::size_t take = std::min(count - left.size(), text.size());
      left.insert(0, text.substr(text.size() - take));
    }
    *before = left.size();
    std::string window = left;
    window.append(pieces_[id].text);
    std::size_t right = 0;
    for (int at = pieces_[id].next; at != kTail && right < count; at = pieces_[at].next) {
      const std::string_view text = pieces_[at].text;
      const std::size_t take = std::min(count - right, text.size());
      window.append(text.substr(0, take));
      right += take;
    }
    return window;
  }

  std::string Join() const {
    std::string line;
    for (int at = pieces_[kHead].next; at != kTail; at = pieces_[at].next) {
      line.append(pieces_[at].text);
    }
    return line;
  }

 private:
  struct Piece {
    std::string_view text;
    int prev, next;
  };
  std::vector<Piece> pieces_;
};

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

struct Code {
  int piece;
  int next_copy = -1;  // the next code further right with the same text
  bool done = false;
};

// Rounds as the walk takes them, but each one touches only the copies of its own code. This
// holds while no round forms a new "@ENV=" or "@CLREOL@" next to what it changed; then the
// first "@ENV=" is always the leftmost code not yet done, its copies are exactly the other
// codes with its text, and every "@CLREOL@" step finds nothing. Returns false, with the line
// untouched, when the line is not of that shape from the start.
bool ExpandByCopies(WalkState& state) {
  std::string& line = state.line();
  if (line.find(kClearToEnd) != npos) return false;

  Pieces pieces;
  std::vector<Code> codes;
  std::vector<std::string_view> texts;
  std::size_t unclosed = npos;  // a last code with no "@" after it
  std::size_t from = 0;
  for (std::size_t p = line.find(kOpen); p != npos;) {
    const std::size_t close = line.find('@', p + 1);
    if (close == npos) {
      unclosed = p;
      break;
    }
    const std::size_t next = line.find(kOpen, close);
    if (next == close) return false;  // two codes share an "@"
    if (p > from) pieces.Append(std::string_view(line).substr(from, p - from));
    texts.push_back(std::string_view(line).substr(p, close + 1 - p));
    codes.push_back({pieces.Append(texts.back())});
    from = close + 1;
    p = next;
  }
  if (from < line.size()) pieces.Append(std::string_view(line).substr(from));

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
    if (codes[k].done) continue;
    values.push_back(ValueOf(state, texts[k]));
    const std::string_view value = values.back();
    // Each copy is looked at as soon as it is replaced: the copies to its left then read as
    // they will after the round, and a code formed over this one cannot reach those to its
    // right without also being formed over one of them.
    bool formed = false;
    for (int copy = static_cast<int>(k); copy >= 0; copy = codes[copy].next_copy) {
      pieces.Set(codes[copy].piece, value);
      codes[copy].done = true;
      if (formed) continue;
      std::size_t before = 0;
      const std::string window = pieces.Window(codes[copy].piece, kClearToEnd.size() - 1, &before);
      formed = FormsCode(window, before, value.size());
    }
    if (formed) {
      line = pieces.Join();
      ExpandRoundByRound(state, true);
      return true;
    }
  }
  line = pieces.Join();
  if (unclosed != npos) ExpandRoundByRound(state, false);
  return true;
}

}  // namespace

void ExpandEnvironmentCodes(WalkState& state) {
  if (!ExpandByCopies(state)) ExpandRoundByRound(state, false);
}

}  // namespace codewash
