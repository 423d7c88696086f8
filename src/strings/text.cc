#include "strings/text.h"

#include <array>
#include <cstddef>

#include "strings/replace_every.h"

namespace codewash {

std::string_view LastCharacters(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

std::string_view MiddleCharacters(std::string_view text, std::size_t start, std::size_t count) {
  return start >= text.size() ? std::string_view() : text.substr(start, count);
}

std::string ShortDate(std::string_view date) {
  return std::string(date.substr(0, 6)).append(LastCharacters(date, 2));
}

// Written without branches so the compiler can turn the loops into vector code.
void MakeUpperCase(std::string& text) {
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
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
    if (k < to.size()) map[c] = static_cast<unsigned char>(to[k]);
  }
  for (char& c : result) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return result;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    const int more = c < 0x80         ? 0
                     : (c >> 5) == 6  ? 1
                     : (c >> 4) == 14 ? 2
                     : (c >> 3) == 30 ? 3
                                      : -1;
    if (more < 0) return false;
    for (int j = 1; j <= more; ++j) {
      if (k + j >= text.size() || (static_cast<unsigned char>(text[k + j]) >> 6) != 2) return false;
    }
    k += 1 + static_cast<std::size_t>(more);
  }
  return true;
}

}  // namespace codewash
