/*
 * Checks the split of a text at "=" into its first two words, one table row at a time.
 */
#include "codes/equals_words.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

// Leading separators are skipped and a third word is dropped; a word that is not there comes back
// empty.
TEST(SplitAtEquals, TwoWordsRunsOfSeparatorsCountAsOne) {
  const struct {
    std::string text, first, second;
  } kCases[] = {
      {"NAME=value", "NAME", "value"},
      {"@ENV=PATH@", "@ENV", "PATH@"},
      {"==a==b==c", "a", "b"},
      {"ENV=", "ENV", ""},
      {"", "", ""},
      {"===", "", ""},
      {"solo", "solo", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const EqualsWords words = SplitAtEquals(c.text);
    EXPECT_EQ(words.first, c.first);
    EXPECT_EQ(words.second, c.second);
  }
}

}  // namespace
}  // namespace codewash
