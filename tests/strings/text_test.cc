#include "strings/text.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

TEST(TrimBlanks, TrimsBlanksTabsAndNulsAtBothEndsOnly) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"", ""},
      {" \t\0 ", ""},
      {std::string("\0 a \t b\t\0", 9), "a \t b"},
      {"\r\nx\f", "\r\nx\f"},  // only blanks, TABs and NULs count
      // Long runs, taken eight at a time, and what stops them part of the way.
      {std::string(31, ' ') + "| x", "| x"},
      {std::string(16, ' '), ""},
      {std::string(7, ' ') + "\t" + std::string(9, ' ') + "x", "x"},
      {std::string(12, ' ') + "x" + std::string(20, ' ') + "y" + std::string(8, ' '),
       "x" + std::string(20, ' ') + "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimBlanks(c.text), c.expected);
  }
}

TEST(CaseChanges, TouchOnlyTheLettersAToZ) {
  const std::string text = "Az@[`{\x84\x8E\xE1";
  EXPECT_EQ(UpperCase(text), "AZ@[`{\x84\x8E\xE1");
  EXPECT_EQ(LowerCase(text), "az@[`{\x84\x8E\xE1");
}

TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRightOnce) {
  const struct {
    std::string text, find, replacement, expected;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is never searched again
      {"x@X1Fy@X1F", "@X1F", "", "xy"},
      {"hello", "z", "q", "hello"},
      {"aaa", "aa", "b", "ba"},          // no overlap
      {"aabb", "ab", "", "ab"},          // an occurrence formed around a removal stays
      {"Hello", "hello", "x", "Hello"},  // case matters
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      {"@CLS@@CLS@", "@CLS@", "@CLS@!", "@CLS@!@CLS@!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.find + " / " + c.replacement);
    EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.expected);
  }
}

TEST(Detab, LineEndsBecomeBlanksToTheNextMultipleOfTheWidth) {
  const struct {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"ab\r", 8, "ab" + std::string(6, ' ')},
      {"abcdefg\rz", 8, "abcdefg z"},
      {"abcdefgh\r", 8, "abcdefgh" + std::string(8, ' ')},
      {"\r\r", 8, std::string(16, ' ')},
      {"a\rb\r", 4, "a   b   "},  // later positions count in the result
      {"a\r\rb", 0, "a  b"},      // a width below 1 counts as 1
      {"a\rb", -5, "a b"},
      {"a\nb", 8, "a\nb"},  // a line feed is not a carriage return
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " width " << c.width);
    EXPECT_EQ(DetabCr(c.text, c.width), c.expected);
    std::string with_lf = c.text, expected_lf = c.expected;
    for (std::string* s : {&with_lf, &expected_lf}) {
      for (char& ch : *s) {
        if (ch == '\r' || ch == '\n') ch = ch == '\r' ? '\n' : '\r';
      }
    }
    EXPECT_EQ(DetabLf(with_lf, c.width), expected_lf);
  }
}

TEST(Translate, MapsEachCharacterByItsFirstPlaceInFrom) {
  const struct {
    std::string text, from, to, expected;
  } cases[] = {
      {"hello", "lo", "L", "heLLo"},  // o has no partner in to and stays
      {"abc", "aa", "xy", "xbc"},     // the first occurrence decides
      {"ab", "ab", "ba", "ba"},       // each character once, no chains
      {"hello", "", "x", "hello"},
      {"hello", "h", "", "hello"},
      {"", "a", "b", ""},
      {"\xFF\x01", "\xFF\x01", "\x01\xFF", "\x01\xFF"},
      {std::string("a\0b", 3), std::string("\0", 1), "-", "a-b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " / " + testing::PrintToString(c.from));
    EXPECT_EQ(Translate(c.text, c.from, c.to), c.expected);
  }
}

TEST(IsUtf8, TakesWholeCharactersOnly) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain \x01 ASCII\x7f", true},
      {"\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x99\x82", true},
      {"\xe9", false},              // CP437's or Latin-1's single byte
      {"\xc3", false},              // cut at the end
      {"\xe2\x96x", false},         // a plain byte where a following one belongs
      {"\x80", false},              // a following byte with no lead
      {"\xf8\x88\x80\x80", false},  // no lead of five bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsUtf8(c.text), c.utf8);
  }
}

TEST(IsUtf8, RefusesOverlongFormsSurrogatesAndCodesPastTheLast) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"\xef\xbf\xbf", true},       // U+FFFF
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF, the last one
      {"\xed\x9f\xbf", true},       // U+D7FF, just below the surrogates
      {"\xc0\x80", false},          // overlong NUL
      {"\xc1\xbf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong "/"
      {"\xe0\x9f\xbf", false},      // overlong, three bytes
      {"\xf0\x8f\xbf\xbf", false},  // overlong, four bytes
      {"\xed\xa0\x80", false},      // U+D800, a surrogate
      {"\xed\xbf\xbf", false},      // U+DFFF
      {"\xf4\x90\x80\x80", false},  // U+110000
      {"\xf5\x80\x80\x80", false},  // past U+10FFFF by its lead byte
      {"\xe2\x28\xa1", false},      // a following byte missing in the middle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(IsUtf8(c.text), c.utf8);
  }
}

}  // namespace
}  // namespace codewash
