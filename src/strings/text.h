#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace codewash {

/// Ctrl-Z: the byte that ends a text file's input, as under DOS.
inline constexpr char kCtrlZ = 26;

/// True for the bytes TrimBlanks takes off: blanks, TABs and NULs.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }
/// The text without leading and trailing blanks, TABs and NULs; a view into `text`.
constexpr std::string_view TrimBlanks(std::string_view text) {
  auto blank = IsBlank;
  std::size_t begin = 0, end = text.size();
  // Display files indent with long runs of blanks: eight, then four and two, at a time go
  // in one compare each.
  while (end - begin >= 8 && text.substr(begin, 8) == "        ") begin += 8;
  if (end - begin >= 4 && text.substr(begin, 4) == "    ") begin += 4;
  if (end - begin >= 2 && text.substr(begin, 2) == "  ") begin += 2;
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
/// Room for `size` bytes in all, growing by at least half at a time and never giving any back:
/// some libraries' reserve makes the string just that size, even smaller than it was, so that
/// reserving before each append copies the whole text again every time.
inline void ReserveAtLeast(std::string& text, std::size_t size) {
  if (size > text.capacity()) text.reserve(std::max(size, text.capacity() + text.capacity() / 2));
}
/// The last `count` bytes, or all of a shorter text; a view into `text`.
std::string_view LastCharacters(std::string_view text, std::size_t count);
/// Up to `count` bytes from position `start` (from 0); empty past the end. A view.
std::string_view MiddleCharacters(std::string_view text, std::size_t start, std::size_t count);
/// "MM-DD-YY" of a date written "MM-DD-YYYY": its first six and last two characters.
std::string ShortDate(std::string_view date);
/// The capital of a-z; every other byte as it is.
constexpr char CapitalOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
/// True when `text`, with a-z turned into capitals, equals `capitals`.
constexpr bool EqualsInCapitals(std::string_view text, std::string_view capitals) {
  if (text.size() != capitals.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (CapitalOf(text[i]) != capitals[i]) return false;
  }
  return true;
}
/// Capitals of A-Z only; other bytes stay.
std::string UpperCase(std::string_view text);
/// Small letters of a-z only; other bytes stay.
std::string LowerCase(std::string_view text);
void MakeUpperCase(std::string& text);
void MakeLowerCase(std::string& text);

/// Every occurrence of `find`, left to right, replaced; the search resumes behind the
/// inserted text. Linear in the text. An empty `find` leaves the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);
/// Each line feed becomes blanks up to the next multiple of `width` (taken as 1 below 1);
/// linear in the text.
std::string DetabLf(std::string_view text, int width);
/// Each carriage return becomes blanks up to the next multiple of `width` (1 below 1).
std::string DetabCr(std::string_view text, int width);
/// Each character found first at position k of `from` becomes the k-th of `to`, if any; an
/// empty text, `from` or `to` gives the text back unchanged.
std::string Translate(std::string_view text, std::string_view from, std::string_view to);

/// True when `text` is well-formed UTF-8: every character whole, no overlong form, no
/// surrogate (U+D800 to U+DFFF) and nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

}  // namespace codewash
