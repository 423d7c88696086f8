/*
 * Splits a text into words by moving a view along it; the string versions are built on
 * TakeNextWord.
 */
#include "strings/split_words.h"

namespace codewash {

std::string_view TakeNextWord(std::string_view& rest, std::string_view separators) {
  const std::size_t i = rest.find_first_not_of(separators);
  if (i == std::string_view::npos) {
    rest = {};
    return {};
  }
  const std::size_t j = rest.find_first_of(separators, i);
  if (j == std::string_view::npos) {
    const std::string_view word = rest.substr(i);
    rest = {};
    return word;
  }
  const std::string_view word = rest.substr(i, j - i);
  // Skips the whole run of separators, so "a,,b" split at "," returns "a" and leaves "b".
  const std::size_t k = rest.find_first_not_of(separators, j);
  rest = k == std::string_view::npos ? std::string_view() : rest.substr(k);
  return word;
}

void NextWord(std::string& rest, std::string_view separators, std::string& word) {
  // The view points into `rest`, so the word is copied out before `rest` is replaced, and the
  // remainder is built as a new string first.
  std::string_view view = rest;
  word = TakeNextWord(view, separators);
  rest = std::string(view);
}

void SplitWords(std::string_view text, std::string_view separators,
                std::vector<std::string>& list) {
  std::string rest(text);
  for (std::string& entry : list) {
    NextWord(rest, separators, entry);
    if (entry.empty()) return;
  }
}

}  // namespace codewash
