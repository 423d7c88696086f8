#include "strings/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

TEST(IsValidUtf8, TakesWellFormedTextOnly) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII\x7f", true},
      {"\xc3\x9c", true},           // U+00DC
      {"\xe2\x82\xac", true},       // U+20AC
      {"\xef\xbf\xbf", true},       // U+FFFF
      {"\xf0\x9f\x98\x80", true},   // U+1F600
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
      {"\xff", false},              //
      {"\x80", false},              // a continuation alone
      {"a\xc3", false},             // cut short at the end
      {"\xe2\x82", false},          //
      {"\xe2\x28\xa1", false},      // a continuation missing in the middle
      {"\xc3\x9c\xc3", false},      //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace codewash
