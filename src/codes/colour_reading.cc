#include "codes/colour_reading.h"

#include <algorithm>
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

char SmallOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool IsRemovedColourCode(std::string_view line, std::size_t at, bool all_codes) {
  if (line.size() - at < 4 || line[at + 1] != 'X') return false;
  const char first = line[at + 2], second = line[at + 3];
  if (CapitalHexDigit(first) < 0 || CapitalHexDigit(second) < 0) return false;
  return all_codes || ColourCodeIndex(first, second) != 0 ||
         LaterColourCodeIndex(first, second) != 0;
}

void ColourReader::Cut(std::string_view source, ColourState& state) {
  cut_.clear();
  cut_attributes_.clear();
  for (std::size_t at = 0; at < source.size();) {
    const void* hit = std::memchr(source.data() + at, '@', source.size() - at);
    const std::size_t next =
        hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - source.data())
            : source.size();
    cut_.append(source.substr(at, next - at));
    cut_attributes_.insert(cut_attributes_.end(), next - at, state.current);
    if (next == source.size()) break;
    if (!IsRemovedColourCode(source, next, all_codes_)) {
      // A macro with a fixed value goes in as that value: the match then has only the
      // changing values (clock, environment) to find, which share few bytes with the text.
      const CodeTable& table = FixedCodeTable();
      const int index = table.FindAt(source, next, 0);
      if (index != 0 && table[index].rule == CodeRule::kSample) {
        cut_.append(table[index].sample);
        cut_attributes_.insert(cut_attributes_.end(), table[index].sample.size(), state.current);
        at = next + table.Compare(index).size();
        continue;
      }
      cut_.push_back('@');
      cut_attributes_.push_back(state.current);
      at = next + 1;
      continue;
    }
    const char first = source[next + 2], second = source[next + 3];
    // PCBoard 15 saves the colour at "@X00" and brings it back at "@XFF".
    if (first == '0' && second == '0') {
      state.saved = state.current;
    } else if (first == 'F' && second == 'F') {
      state.current = state.saved;
    } else {
      state.current = static_cast<Attribute>(CapitalHexDigit(first) << 4 | CapitalHexDigit(second));
    }
    at = next + 4;
  }
  cut_attributes_.push_back(state.current);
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

void ColourReader::ReadLine(std::string_view source, std::string_view plain, ColourState& state,
                            std::vector<Attribute>& attributes) {
  attributes.clear();
  if (source.find('@') == std::string_view::npos) {
    // No colour code: every byte the line can hold is in the one attribute in force.
    attributes.assign(plain.size(), state.current);
    return;
  }
  Cut(source, state);
  const std::size_t plain_size = plain.size(), cut_size = cut_.size();
  std::size_t prefix = 0;
  while (prefix < plain_size && prefix < cut_size && Same(plain[prefix], cut_[prefix])) ++prefix;
  if (prefix == plain_size && prefix == cut_size) {
    attributes.assign(cut_attributes_.begin(), cut_attributes_.end() - 1);
    return;
  }
  std::size_t suffix = 0;
  while (suffix < plain_size - prefix && suffix < cut_size - prefix &&
         Same(plain[plain_size - 1 - suffix], cut_[cut_size - 1 - suffix])) {
    ++suffix;
  }
  attributes.resize(plain_size);
  std::copy(cut_attributes_.begin(), cut_attributes_.begin() + static_cast<long>(prefix),
            attributes.begin());
  for (std::size_t k = 0; k < suffix; ++k) {
    attributes[plain_size - 1 - k] = cut_attributes_[cut_size - 1 - k];
  }
  Match(plain, prefix, plain_size - suffix, cut_size - suffix, attributes);
}

// A shortest edit script between plain[from, plain_end) and cut_[from, cut_end) (Myers'
// greedy search, O((n + m) d)), kept to kMostEdits edits.
void ColourReader::Match(std::string_view plain, std::size_t from, std::size_t plain_end,
                         std::size_t cut_end, std::vector<Attribute>& attributes) {
  const int n = static_cast<int>(cut_end - from);    // deleted: the codes' own bytes
  const int m = static_cast<int>(plain_end - from);  // inserted: what the codes became
  const char* const a = cut_.data() + from;
  const char* const b = plain.data() + from;
  const Attribute* const in_force = cut_attributes_.data() + from;
  // Row d of the frontier holds the furthest x on diagonals -d..d, at furthest_[d * d + d + k].
  furthest_.clear();
  int found = -1;
  for (int d = 0; d <= kMostEdits && found < 0; ++d) {
    const std::size_t row = static_cast<std::size_t>(d) * d;
    furthest_.resize(row + 2 * d + 1);
    auto previous = [&](int k) { return furthest_[row - (2 * d - 1) + (d - 1) + k]; };
    for (int k = -d; k <= d; k += 2) {
      int x;
      if (d == 0) {
        x = 0;
      } else if (k == -d || (k != d && previous(k - 1) < previous(k + 1))) {
        x = previous(k + 1);
      } else {
        x = previous(k - 1) + 1;
      }
      int y = x - k;
      while (x < n && y < m && Same(a[x], b[y])) ++x, ++y;
      furthest_[row + d + k] = x;
      if (x >= n && y >= m) found = d;
    }
  }
  if (found < 0) {
    // Too far apart to match in bounded time: the colours follow the position.
    for (int y = 0; y < m; ++y) {
      attributes[from + y] = in_force[n == 0 ? 0 : static_cast<long>(y) * n / m];
    }
    return;
  }
  // Back from the end: which x each y of the plain text matched, or -1 for inserted text.
  std::vector<int>& matched = matched_;
  matched.assign(static_cast<std::size_t>(m), -1);
  int x = n, y = m;
  for (int d = found; d >= 0; --d) {
    const int k = x - y;
    int start_x = 0, start_y = 0;  // where this edit's snake begins
    if (d > 0) {
      const std::size_t row = static_cast<std::size_t>(d - 1) * (d - 1);
      auto previous = [&](int j) { return furthest_[row + (d - 1) + j]; };
      const bool down = k == -d || (k != d && previous(k - 1) < previous(k + 1));
      const int from_k = down ? k + 1 : k - 1;
      const int from_x = previous(from_k), from_y = from_x - from_k;
      start_x = down ? from_x : from_x + 1;
      start_y = down ? from_y + 1 : from_y;
      while (x > start_x && y > start_y) matched[--y] = --x;
      x = from_x;
      y = from_y;
    } else {
      while (x > 0 && y > 0) matched[--y] = --x;
    }
  }
  // Inserted text takes the attribute where the edit began: at the first code byte it
  // replaced, or at the text after the last match.
  int edit_at = 0;
  for (int j = 0; j < m; ++j) {
    if (matched[j] >= 0) {
      attributes[from + j] = in_force[matched[j]];
      edit_at = matched[j] + 1;
    } else {
      attributes[from + j] = in_force[edit_at];
    }
  }
}

}  // namespace codewash
