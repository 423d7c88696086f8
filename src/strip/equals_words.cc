#include "strip/equals_words.h"

namespace codewash {
namespace {

// Takes the next word off the front of `rest`: separators before it are skipped, and the run
// of separators after it goes with it.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t i = rest.find_first_not_of('=');
  if (i == std::string_view::npos) {
    rest = {};
    return {};
  }
  const std::size_t j = rest.find('=', i);
  if (j == std::string_view::npos) {
    const std::string_view word = rest.substr(i);
    rest = {};
    return word;
  }
  const std::string_view word = rest.substr(i, j - i);
  const std::size_t k = rest.find_first_not_of('=', j);
  rest = k == std::string_view::npos ? std::string_view() : rest.substr(k);
  return word;
}

}  // namespace

EqualsWords SplitAtEquals(std::string_view text) {
  std::string_view rest = text;
  EqualsWords words;
  words.first = NextWord(rest);
  if (!words.first.empty()) words.second = NextWord(rest);
  return words;
}

}  // namespace codewash
