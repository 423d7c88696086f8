/*
 * Parses the width suffix of a form and fits a value into the field it describes. ReadWidthSuffix
 * fills a WidthSuffix for AppendField, which only adds to the end of `out`; neither keeps state
 * between calls.
 */
#include "codes/width_field.h"

namespace codewash {
namespace {

constexpr std::size_t kMostDigits = 3;
constexpr int kWidestField = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<WidthSuffix> ReadWidthSuffix(std::string_view text, std::size_t at,
                                           std::size_t* end) {
  WidthSuffix suffix;
  std::size_t next = at;
  // The cap holds the width to 999, so the int cannot overflow; a fourth digit stays unread and
  // fails the "@" test.
  while (next < text.size() && IsDigit(text[next]) && next - at < kMostDigits) {
    suffix.width = suffix.width * 10 + (text[next] - '0');
    ++next;
  }
  // Text ending after the digits must be refused here, before text[next] is read.
  if (next == at || suffix.width > kWidestField || next == text.size()) return std::nullopt;
  const char letter = text[next];
  if (letter == 'C' || letter == 'R' || letter == 'T') {
    suffix.letter = letter;
    ++next;
  }
  if (next == text.size() || text[next] != '@') return std::nullopt;
  *end = next + 1;
  return suffix;
}

void AppendField(std::string& out, std::string_view value, WidthSuffix suffix) {
  // An empty value shows nothing, not a field of blanks: the line keeps its own spacing.
  if (value.empty()) return;
  const std::size_t width = static_cast<std::size_t>(suffix.width);
  if (suffix.letter == 'T') {
    out.append(value.substr(0, width));
    if (value.size() < width) out.append(width - value.size(), ' ');
    return;
  }
  // Only T cuts: without it the field grows to the value.
  if (value.size() >= width) {
    out.append(value);
    return;
  }
  const std::size_t surplus = width - value.size();
  // For "abc" in width 10 the surplus is 7: C puts 3 blanks before and 4 after, R all 7 before.
  const std::size_t before = suffix.letter == 'R'   ? surplus
                             : suffix.letter == 'C' ? surplus / 2
                                                    : 0;
  out.append(before, ' ');
  out.append(value);
  out.append(surplus - before, ' ');
}

}  // namespace codewash
