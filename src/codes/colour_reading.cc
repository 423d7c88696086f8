#include "codes/colour_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "codes/code_table.h"
#include "strings/text.h"

namespace codewash {
namespace {

int CapitalHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Moves `state` on over the colour code with the digits `first` and `second`. PCBoard 15 saves
// the colour at "@X00" and brings it back at "@XFF".
void ReadColourCode(char first, char second, ColourState& state) {
  if (first == '0' && second == '0') {
    state.saved = state.current;
    state.saved_from = state.current_from;
  } else if (first == 'F' && second == 'F') {
    state.current = state.saved;
    state.current_from = state.saved_from;
  } else {
    state.current = static_cast<Attribute>(CapitalHexDigit(first) << 4 | CapitalHexDigit(second));
    state.current_from = ColourOrigin::kText;
  }
}

char SmallOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

#if defined(__wasm__)
// A module is downloaded: its colour match searches every changed middle, without the
// shortcuts that find some colourings sooner, and takes its texts' values with less code.
constexpr bool kMatchShortcuts = false;
#else
constexpr bool kMatchShortcuts = true;
#endif

}  // namespace

bool IsRemovedColourCode(std::string_view line, std::size_t at, bool all_codes) {
  if (line.size() - at < 4 || line[at + 1] != 'X') return false;
  const char first = line[at + 2], second = line[at + 3];
  if (CapitalHexDigit(first) < 0 || CapitalHexDigit(second) < 0) return false;
  return all_codes || ColourCodeIndex(first, second) != 0 ||
         LaterColourCodeIndex(first, second) != 0;
}

void AddRun(AttributeRuns& runs, std::size_t start, Attribute attribute) {
  if (!runs.empty()) {
    const std::uint64_t last = runs.back();
    if ((last & 0xFF) == attribute) return;
    if (last >> 8 == start) {
      // The last run would be empty: it goes, and the one before goes on when it has this
      // attribute.
      runs.pop_back();
      if (!runs.empty() && (runs.back() & 0xFF) == attribute) return;
    }
  }
  runs.push_back(static_cast<std::uint64_t>(start) << 8 | attribute);
}

std::vector<Attribute> AttributesOf(const AttributeRuns& runs, std::size_t size) {
  std::vector<Attribute> attributes(size, kPlainAttribute);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::size_t end = k + 1 < runs.size() ? runs[k + 1] >> 8 : size;
    for (std::size_t at = runs[k] >> 8; at < end && at < size; ++at) {
      attributes[at] = static_cast<Attribute>(runs[k] & 0xFF);
    }
  }
  return attributes;
}

ColourState ColourState::From(const ColourState& start) const {
  ColourState state = start;
  auto settle = [&](Attribute value, ColourOrigin origin, Attribute& to, ColourOrigin& to_from) {
    if (origin == ColourOrigin::kText) {
      to = value, to_from = origin;
    } else if (origin == ColourOrigin::kStartCurrent) {
      to = start.current, to_from = start.current_from;
    } else {
      to = start.saved, to_from = start.saved_from;
    }
  };
  settle(current, current_from, state.current, state.current_from);
  settle(saved, saved_from, state.saved, state.saved_from);
  return state;
}

Attribute ColourReader::AttributeAt(std::size_t at) const {
  auto after = std::upper_bound(cut_runs_.begin(), cut_runs_.end(),
                                static_cast<std::uint64_t>(at) << 8 | 0xFF);
  return static_cast<Attribute>(*(after - 1) & 0xFF);
}

void ColourReader::CopyRuns(std::size_t from, std::size_t to, std::size_t at,
                            AttributeRuns& runs) const {
  if (from >= to) return;
  auto run = std::upper_bound(cut_runs_.begin(), cut_runs_.end(),
                              static_cast<std::uint64_t>(from) << 8 | 0xFF) -
             1;
  for (; run != cut_runs_.end() && (*run >> 8) < to; ++run) {
    const std::size_t start = std::max<std::size_t>(*run >> 8, from);
    AddRun(runs, at + (start - from), static_cast<Attribute>(*run & 0xFF));
  }
}

bool ColourReader::Cut(std::string_view source, ColourState& state) {
  bool known = true;
  cut_.clear();
  cut_runs_.clear();
  // No fixed value is more than three times as long as its code: room for the longest cut,
  // taken once, keeps a long line from growing the cut step by step.
  cut_.reserve(3 * source.size());
  // Appends text in the attribute in force.
  auto append = [&](std::string_view text) {
    if (text.empty()) return;
    known = known && state.current_from == ColourOrigin::kText;
    AddRun(cut_runs_, cut_.size(), state.current);
    cut_.append(text);
  };
  for (std::size_t at = 0; at < source.size();) {
    const void* hit = std::memchr(source.data() + at, '@', source.size() - at);
    const std::size_t next =
        hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - source.data())
            : source.size();
    append(source.substr(at, next - at));
    if (next == source.size()) break;
    if (!IsRemovedColourCode(source, next, all_codes_)) {
      // A macro with a fixed value goes in as that value: the match then has only the
      // changing values (clock, environment) to find, which share few bytes with the text.
      const CodeTable& table = FixedCodeTable();
      const int index = table.FindAt(source, next, 0);
      if (index != 0 && table[index].rule == CodeRule::kSample && !keep_macros_) {
        append(table[index].sample);
        at = next + table.Compare(index).size();
        continue;
      }
      append("@");
      at = next + 1;
      continue;
    }
    ReadColourCode(source[next + 2], source[next + 3], state);
    at = next + 4;
  }
  // In force after the line: text a fill put at its end takes it.
  known = known && state.current_from == ColourOrigin::kText;
  AddRun(cut_runs_, cut_.size(), state.current);
  return known;
}

// As Cut and ReadLine make them for such a line, whose cut is its plain text.
bool ColourReader::ReadLineOfColourCodes(std::string_view source, ColourState& state,
                                         AttributeRuns& runs) {
  runs.clear();
  bool known = true;
  std::size_t plain_size = 0;
  for (std::size_t at = 0;;) {
    const void* hit = std::memchr(source.data() + at, '@', source.size() - at);
    const std::size_t next =
        hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - source.data())
            : source.size();
    if (hit == nullptr && at == 0) return ReadLineWithoutCodes(source, state, runs);
    if (next > at) {
      known = known && state.current_from == ColourOrigin::kText;
      AddRun(runs, plain_size, state.current);
      plain_size += next - at;
    }
    if (next == source.size()) break;
    ReadColourCode(source[next + 2], source[next + 3], state);
    at = next + 4;
  }
  known = known && state.current_from == ColourOrigin::kText;
  AddRun(runs, plain_size, state.current);
  if (!runs.empty() && (runs.back() >> 8) >= plain_size) runs.pop_back();
  return known;
}

bool ColourReader::Same(char a, char b) const {
  if (a == '\f') a = ' ';  // the pipeline shows a form feed as a blank
  if (b == '\f') b = ' ';
  return fold_case_ ? SmallOf(a) == SmallOf(b) : a == b;
}

void ColourReader::SkipLine(std::string_view source, ColourState& state) {
  if (source.find('@') == std::string_view::npos) return;
  Cut(source, state);
}

bool ColourReader::ReadLine(std::string_view source, std::string_view plain, ColourState& state,
                            AttributeRuns& runs) {
  if (source.find('@') == std::string_view::npos) return ReadLineWithoutCodes(plain, state, runs);
  runs.clear();
  const bool known = Cut(source, state);
  if (!known) return false;  // read again once the start is known
  const std::size_t plain_size = plain.size(), cut_size = cut_.size();
  std::size_t prefix = 0;
  // Most lines lost only colour codes and fixed values: the cut is then the plain line.
  if (!fold_case_ && plain_size == cut_size && plain_size != 0 &&
      std::memcmp(plain.data(), cut_.data(), plain_size) == 0) {
    prefix = plain_size;
  }
  while (prefix < plain_size && prefix < cut_size && Same(plain[prefix], cut_[prefix])) ++prefix;
  if (prefix == plain_size && prefix == cut_size) {
    // The cut's runs are the line's, less the one in force after it.
    runs.swap(cut_runs_);
    if (!runs.empty() && (runs.back() >> 8) >= plain_size) runs.pop_back();
    return true;
  }
  std::size_t suffix = 0;
  while (suffix < plain_size - prefix && suffix < cut_size - prefix &&
         Same(plain[plain_size - 1 - suffix], cut_[cut_size - 1 - suffix])) {
    ++suffix;
  }
  CopyRuns(0, prefix, 0, runs);
  Match(plain, prefix, plain_size - suffix, cut_size - suffix, runs);
  CopyRuns(cut_size - suffix, cut_size, plain_size - suffix, runs);
  // A run that the middle began at the line's end is empty.
  while (!runs.empty() && (runs.back() >> 8) >= plain_size) runs.pop_back();
  return true;
}

// A script within kMostEdits colours a plain byte from a cut byte it matched, or from where the
// match before its insertion ended (at the start when none did); a match that takes the last
// plain byte has no insertion after it. Only a cut byte that the plain text holds is ever
// matched, so those bytes and the places after them are all the script can read.
bool ColourReader::OneAttributeReached(std::size_t from, const char* a, int n, const char* b,
                                       int m) const {
  std::array<std::uint64_t, 4> in_plain{}, before_last{};
  auto add = [](std::array<std::uint64_t, 4>& set, char c) {
    const auto u = static_cast<unsigned char>(c);
    set[u >> 6] |= std::uint64_t{1} << (u & 63);
  };
  auto holds = [](const std::array<std::uint64_t, 4>& set, char c) {
    const auto u = static_cast<unsigned char>(c);
    return (set[u >> 6] >> (u & 63) & 1) != 0;
  };
  for (int y = 0; y + 1 < m; ++y) add(before_last, b[y]);
  in_plain = before_last;
  add(in_plain, b[m - 1]);
  // The attribute of cut_[from + x], for x that only grows.
  auto run = std::upper_bound(cut_runs_.begin(), cut_runs_.end(),
                              static_cast<std::uint64_t>(from) << 8 | 0xFF) -
             1;
  const std::uint64_t first = *run & 0xFF;
  auto attribute_at = [&](int x) {
    const std::uint64_t at = from + static_cast<std::size_t>(x);
    while (run + 1 != cut_runs_.end() && (run[1] >> 8) <= at) ++run;
    return *run & 0xFF;
  };
  for (int x = 0; x < n; ++x) {
    if (holds(in_plain, a[x]) && attribute_at(x) != first) return false;
    if (holds(before_last, a[x]) && attribute_at(x + 1) != first) return false;
  }
  return true;
}

// As a code at the start of the changed middle and text no byte of which the plain text holds
// go, as "@POS:8@" does, the cut's colour may change once after them and then hold to its end.
// Every plain byte then takes the later colour but those inserted before the script's first
// match, which take the earlier one. A shortest script matches a longest common subsequence,
// so when every longest one starts at the same plain byte, so does the script's first match.
bool ColourReader::ColouredAtFirstMatch(std::size_t from, const char* a, int n, const char* b,
                                        int m, AttributeRuns& runs) {
  const auto first = std::upper_bound(cut_runs_.begin(), cut_runs_.end(),
                                      static_cast<std::uint64_t>(from) << 8 | 0xFF) -
                     1;
  const auto later = first + 1;
  if (later == cut_runs_.end()) return false;
  const auto change = static_cast<int>((*later >> 8) - from);  // where the later colour starts
  if (change <= 0 || change >= n) return false;
  if (later + 1 != cut_runs_.end() && (later[1] >> 8) <= from + static_cast<std::size_t>(n)) {
    return false;
  }
  if (m > 64) return false;
  // The lengths of the longest common subsequences of the texts' ends, a row of them a bit
  // at a time (Hyyro's bit-parallel form): after a's last i bytes, row i has a 0 bit for each
  // of b's last bytes that lengthens one. where_[c]: bit j for b[m - 1 - j] == c.
  for (int y = 0; y < m; ++y)
    where_[static_cast<unsigned char>(b[y])] |= std::uint64_t{1} << (m - 1 - y);
  auto where = [&](char c) { return where_[static_cast<unsigned char>(c)]; };
  struct Clear {
    std::array<std::uint64_t, 256>& where;
    const char* b;
    int m;
    ~Clear() {
      for (int y = 0; y < m; ++y) where[static_cast<unsigned char>(b[y])] = 0;
    }
  } clear{where_, b, m};
  for (int x = 0; x < change; ++x) {
    if (where(a[x]) != 0) return false;
  }
  rows_.resize(static_cast<std::size_t>(n) + 1);
  std::uint64_t row = ~std::uint64_t{0};
  for (int i = 0; i < n; ++i) {
    rows_[static_cast<std::size_t>(i)] = row;
    const std::uint64_t matches = where(a[n - 1 - i]), kept = row & matches;
    row = (row + kept) | (row & ~matches);
  }
  const std::uint64_t all = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
  const int longest = m - std::popcount(row & all);
  int start = m;  // where every longest subsequence's first match is in the plain text
  if (longest > 0) {
    start = -1;
    for (int x = 0; x < n; ++x) {
      // The length after matching a[x] with b[y]: that of a[x + 1, n) and b[y + 1, m).
      const std::uint64_t after = rows_[static_cast<std::size_t>(n - 1 - x)];
      for (std::uint64_t bits = where(a[x]); bits != 0; bits &= bits - 1) {
        const int j = std::countr_zero(bits);
        const int length = j - std::popcount(after & ((std::uint64_t{1} << j) - 1));
        if (length + 1 != longest) continue;
        const int y = m - 1 - j;
        if (start >= 0 && start != y) return false;
        start = y;
      }
    }
  }
  if (start > 0) AddRun(runs, from, static_cast<Attribute>(*first & 0xFF));
  if (start < m)
    AddRun(runs, from + static_cast<std::size_t>(start), static_cast<Attribute>(*later & 0xFF));
  return true;
}

// A shortest edit script between plain[from, plain_end) and cut_[from, cut_end) (Myers'
// greedy search, O((n + m) d)), kept to kMostEdits edits.
void ColourReader::Match(std::string_view plain, std::size_t from, std::size_t plain_end,
                         std::size_t cut_end, AttributeRuns& runs) {
  const int n = static_cast<int>(cut_end - from);    // deleted: the codes' own bytes
  const int m = static_cast<int>(plain_end - from);  // inserted: what the codes became
  // What the search would find without searching: nothing of the plain text to colour when
  // only codes went, and one insertion in the colour where it begins when nothing did.
  if (m == 0) return;
  if (n == 0) return AddRun(runs, from, AttributeAt(from));
  // Every plain byte takes the attribute of a cut byte in [from, cut_end], matched or where
  // its edit began: when one run holds all of them, as on most lines that hold a clock or
  // another changing value, the script would give every byte that one.
  const auto run = std::upper_bound(cut_runs_.begin(), cut_runs_.end(),
                                    static_cast<std::uint64_t>(from) << 8 | 0xFF) -
                   1;
  if (run + 1 == cut_runs_.end() || (run[1] >> 8) > cut_end) {
    return AddRun(runs, from, static_cast<Attribute>(*run & 0xFF));
  }
  const char* a = cut_.data() + from;
  const char* b = plain.data() + from;
  if (fold_case_ || std::memchr(a, '\f', static_cast<std::size_t>(n)) != nullptr) {
    // Bytes that Same holds equal are made equal once, so that the search compares bytes.
    auto same_form = [&](const char* bytes, int size, std::string& to) {
      to.assign(bytes, static_cast<std::size_t>(size));
      for (char& c : to) {
        if (c == '\f') c = ' ';
        if (fold_case_) c = SmallOf(c);
      }
      return to.data();
    };
    a = same_form(a, n, same_cut_);
    b = same_form(b, m, same_plain_);
  }
  if (kMatchShortcuts && n + m <= kMostEdits && OneAttributeReached(from, a, n, b, m)) {
    return AddRun(runs, from, static_cast<Attribute>(*run & 0xFF));
  }
  if (kMatchShortcuts && n + m <= kMostEdits && ColouredAtFirstMatch(from, a, n, b, m, runs)) {
    return;
  }
  // The texts as values, each ended by one the other never holds: a snake then stops at
  // either end without a test of its own.
  if (kMatchShortcuts) {
    cut_values_.assign(a, a + n);
    plain_values_.assign(b, b + m);
    for (std::uint16_t& value : cut_values_) value &= 0xFF;
    for (std::uint16_t& value : plain_values_) value &= 0xFF;
    cut_values_.push_back(256);
    plain_values_.push_back(257);
  } else {
    cut_values_.assign(static_cast<std::size_t>(n) + 1, 256);
    plain_values_.assign(static_cast<std::size_t>(m) + 1, 257);
    const auto* const cut_bytes = reinterpret_cast<const unsigned char*>(a);
    const auto* const plain_bytes = reinterpret_cast<const unsigned char*>(b);
    std::copy(cut_bytes, cut_bytes + n, cut_values_.begin());
    std::copy(plain_bytes, plain_bytes + m, plain_values_.begin());
  }
  const std::uint16_t* const cut = cut_values_.data();
  const std::uint16_t* const text = plain_values_.data();
  // Row d of the frontier holds the furthest x on diagonals -d..d, at Centre(d) + k, and -1
  // two diagonals past either end: x is never negative, so the choice at an end takes the
  // one diagonal there without a test of its own. Its rows are written before they are read:
  // it only ever grows.
  int found = -1;
  for (int d = 0; d <= kMostEdits && found < 0; ++d) {
    const std::size_t centre = Centre(d);
    if (furthest_.size() < centre + d + 3) furthest_.resize(centre + d + 3);
    int* const current = furthest_.data() + centre;
    current[-d - 2] = current[d + 2] = -1;
    if (d == 0) {
      int x = 0;
      while (cut[x] == text[x]) ++x;
      current[0] = x;
      if (x >= n && x >= m) found = 0;
      continue;
    }
    const int* const previous = furthest_.data() + Centre(d - 1);
    for (int k = -d; k <= d; k += 2) {
      int x = previous[k - 1] < previous[k + 1] ? previous[k + 1] : previous[k - 1] + 1;
      int y = x - k;
      if (x < n && y < m) {
        while (cut[x] == text[y]) ++x, ++y;
      }
      current[k] = x;
      if (x >= n && y >= m) found = d;
    }
  }
  if (found < 0) {
    // Too far apart to match in bounded time: the colours follow the position.
    std::size_t run = std::upper_bound(cut_runs_.begin(), cut_runs_.end(),
                                       static_cast<std::uint64_t>(from) << 8 | 0xFF) -
                      cut_runs_.begin() - 1;
    for (int y = 0; y < m; ++y) {
      const std::size_t at = from + (n == 0 ? 0 : static_cast<std::size_t>(y) * n / m);
      while (run + 1 < cut_runs_.size() && cut_runs_[run + 1] >> 8 <= at) ++run;
      AddRun(runs, from + y, static_cast<Attribute>(cut_runs_[run] & 0xFF));
    }
    return;
  }
  // Back from the end: the snakes of the script, each a stretch of plain text matched.
  snakes_.clear();
  int x = n, y = m;
  for (int d = found; d >= 0; --d) {
    const int k = x - y;
    int start_x = 0, start_y = 0;  // where this edit's snake begins
    int from_x = 0, from_y = 0;
    if (d > 0) {
      const int* const row = furthest_.data() + Centre(d - 1);
      auto previous = [&](int j) { return row[j]; };
      const bool down = k == -d || (k != d && previous(k - 1) < previous(k + 1));
      const int from_k = down ? k + 1 : k - 1;
      from_x = previous(from_k);
      from_y = from_x - from_k;
      start_x = down ? from_x : from_x + 1;
      start_y = down ? from_y + 1 : from_y;
    }
    if (x > start_x) snakes_.push_back({start_x, start_y, x - start_x});
    x = from_x;
    y = from_y;
  }
  // Inserted text takes the attribute where the edit began: at the first code byte it
  // replaced, or at the text after the last match.
  int edit_at = 0, next_y = 0;
  for (auto snake = snakes_.rbegin(); snake != snakes_.rend(); ++snake) {
    if (next_y < snake->y) AddRun(runs, from + next_y, AttributeAt(from + edit_at));
    CopyRuns(from + snake->x, from + snake->x + snake->size, from + snake->y, runs);
    edit_at = snake->x + snake->size;
    next_y = snake->y + snake->size;
  }
  if (next_y < m) AddRun(runs, from + next_y, AttributeAt(from + edit_at));
}

}  // namespace codewash
