/*
 * Takes the first two words with two splitter calls, the second only after a non-empty first.
 */
#include "codes/equals_words.h"

#include "strings/split_words.h"

namespace codewash {

EqualsWords SplitAtEquals(std::string_view text) {
  EqualsWords words;
  words.first = TakeNextWord(text, "=");
  if (!words.first.empty()) words.second = TakeNextWord(text, "=");
  return words;
}

}  // namespace codewash
