/*
 * Cuts, recases, replaces and checks text byte by byte, with no state kept between calls.
 * Functions that return a view copy nothing, so the caller's bytes must outlive the result; the
 * others build a new string or change the given one in place. The copying case functions run the
 * in-place ones on their copy, and both detab functions share one loop that differs only in the
 * byte it expands.
 */
#include "strings/text.h"

#include <array>
#include <cstddef>

#include "strings/replace_every.h"

namespace codewash {

std::string_view LastCharacters(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// The test on `start` is needed because substr throws for a position past the end; substr itself
// cuts `count` to what is left.
std::string_view MiddleCharacters(std::string_view text, std::size_t start, std::size_t count) {
  return start >= text.size() ? std::string_view() : text.substr(start, count);
}

// "12-31-1999" gives "12-31-" and "99". The two parts overlap in a text under eight characters:
// "1-2" gives "1-2-2".
std::string ShortDate(std::string_view date) {
  return std::string(date.substr(0, 6)).append(LastCharacters(date, 2));
}

// Written without branches so the compiler can turn the loops into vector code.
void MakeUpperCase(std::string& text) {
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The cast back to a byte wraps, so one compare tests both ends of the range: 'A' gives 65 -
    // 97, which wraps to 224 and is not below 26.
    c = static_cast<char>(u - (static_cast<unsigned char>(u - 'a') < 26 ? 32 : 0));
  }
}

void MakeLowerCase(std::string& text) {
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(u + (static_cast<unsigned char>(u - 'A') < 26 ? 32 : 0));
  }
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  MakeUpperCase(result);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  MakeLowerCase(result);
  return result;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
  std::string result;
  // A count of 0 means nothing was replaced, so the text is copied here and `result` is not used.
  if (find.empty() || ReplaceEveryInto(text, find, replacement, result) == 0)
    return std::string(text);
  return result;
}

namespace {

// Each `end` byte becomes blanks up to the next multiple of `width`, counted in the result.
std::string Detab(std::string_view text, char end, int width) {
  const std::size_t step = static_cast<std::size_t>(width < 1 ? 1 : width);
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == end) {
      // At least one blank goes in: with a step of 8, a length of 3 gets 5 blanks and a length of
      // 8 gets 8.
      result.append(step - result.size() % step, ' ');
    } else {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace

std::string DetabLf(std::string_view text, int width) { return Detab(text, '\n', width); }

std::string DetabCr(std::string_view text, int width) { return Detab(text, '\r', width); }

std::string Translate(std::string_view text, std::string_view from, std::string_view to) {
  std::string result(text);
  if (text.empty() || from.empty() || to.empty()) return result;
  std::array<unsigned char, 256> map;
  std::array<bool, 256> seen{};
  for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
  for (std::size_t k = 0; k < from.size(); ++k) {
    const auto c = static_cast<unsigned char>(from[k]);
    if (seen[c]) continue;  // the first occurrence decides
    seen[c] = true;
    // `k` counts repeats too: "aab" to "xyz" maps a to x and b to z. Without a partner in `to`,
    // the byte keeps its identity entry.
    if (k < to.size()) map[c] = static_cast<unsigned char>(to[k]);
  }
  for (char& c : result) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return result;
}

bool IsUtf8(std::string_view text) {
  const std::size_t size = text.size();
  for (std::size_t k = 0; k < size;) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c < 0x80) {
      ++k;
      continue;
    }
    // The lead byte settles the length and the range of the second byte; the narrow ranges
    // are what rule out overlong forms, surrogates and code points past U+10FFFF.
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // `k + more` is the character's last byte, so this rejects one cut off by the end before the
    // loop reads it.
    if (k + static_cast<std::size_t>(more) >= size) return false;
    for (int j = 1; j <= more; ++j) {
      const unsigned char next = static_cast<unsigned char>(text[k + static_cast<std::size_t>(j)]);
      if (next < low || next > high) return false;
      // Only the second byte has a narrowed range; later ones take any continuation byte.
      low = 0x80, high = 0xBF;
    }
    k += 1 + static_cast<std::size_t>(more);
  }
  return true;
}

}  // namespace codewash
