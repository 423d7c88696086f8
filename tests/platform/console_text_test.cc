// What a console is handed for the program's own UTF-8.
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

TEST(ConsoleText, Utf8BecomesUtf16AcrossPieces) {
  const struct {
    std::string bytes;
    std::u16string expected;
  } kCases[] = {
      {"plain", u"plain"},
      {"\xE2\x95\x90\xE2\x86\x90[2J", u"\u2550\u2190[2J"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                  // no sequence starts with it
      {"\xE2\x95z", u"\uFFFDz"},      // cut off inside the text
      {"\xC0\x80", u"\uFFFD\uFFFD"},  // an overlong NUL
      {"\xED\xA0\x80", u"\uFFFD"},    // a surrogate
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    std::string pending;
    EXPECT_EQ(Utf16FromUtf8(pending, c.bytes), c.expected);
    EXPECT_EQ(pending, "");
    // Cut at every byte, the pieces give the same text.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      std::u16string text = Utf16FromUtf8(pending, c.bytes.substr(0, cut));
      text += Utf16FromUtf8(pending, c.bytes.substr(cut));
      EXPECT_EQ(text, c.expected) << "cut at " << cut;
    }
  }
}

TEST(ConsoleText, WithoutSgrKeepsEverythingButColourCodes) {
  EXPECT_EQ(WithoutSgr(u"\x1b[0;1;37;44mHello\x1b[0m"), u"Hello");
  EXPECT_EQ(WithoutSgr(u"\x1b[mA\x1b[1mB"), u"AB");
  // Not colour codes: kept as they are.
  EXPECT_EQ(WithoutSgr(u"\x1b[2J\x1b[1;2Hx\x1b["), u"\x1b[2J\x1b[1;2Hx\x1b[");
  EXPECT_EQ(WithoutSgr(u"\u2550\u2190[2J"), u"\u2550\u2190[2J");
}

}  // namespace
}  // namespace codewash
