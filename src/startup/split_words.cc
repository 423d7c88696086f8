/*
 * Splits a text into words by eating it from the front: SplitWords works on a copy and has
 * NextWord cut one word per list entry.
 */
#include "startup/split_words.h"

namespace codewash {

void NextWord(std::string& rest, std::string_view separators, std::string& word) {
  word.clear();
  if (rest.empty()) return;
  const std::size_t i = rest.find_first_not_of(separators);
  if (i == std::string::npos) {
    rest.clear();
    return;
  }
  const std::size_t j = rest.find_first_of(separators, i);
  if (j == std::string::npos) {
    word = rest.substr(i);
    rest.clear();
    return;
  }
  word = rest.substr(i, j - i);
  // Separators behind the word go too, so rest is empty or starts with a word: "a, b" split at ",
  // " leaves "b".
  const std::size_t k = rest.find_first_not_of(separators, j);
  if (k == std::string::npos) {
    rest.clear();
  } else {
    rest.erase(0, k);
  }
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
