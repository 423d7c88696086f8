/*
 * Checks JSON writing against exact expected text: the string escaper by a table of inputs, the
 * writer by one chained object that nests others.
 */
#include "strings/json.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

TEST(AppendJsonString, EscapesQuotesBackslashesAndControlBytesOnly) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"", "\"\""},
      {"IN.PCB", "\"IN.PCB\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\BBS\\", "\"C:\\\\BBS\\\\\""},
      {std::string("\0\x01\t\n\r\x1a\x1f", 7),
       "\"\\u0000\\u0001\\u0009\\u000a\\u000d\\u001a\\u001f\""},
      // DEL, the space and UTF-8 go over as they are.
      {"\x7f \xe2\x96\x91", "\"\x7f \xe2\x96\x91\""},
      {"a\"\\\x02z", "\"a\\\"\\\\\\u0002z\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from "x" shows that the string is appended and what stood in out is kept.
    std::string out = "x";
    AppendJsonString(c.text, out);
    EXPECT_EQ(out, "x" + c.expected);
  }
}

TEST(JsonWriter, PutsTheCommasBetweenMembersAtEveryDepth) {
  JsonWriter json;
  // The number is 2^64 - 1, so a path through a signed or floating type would print other digits.
  json.BeginObject().Key("file").String("a\"b").Key("n").Number(18446744073709551615u);
  json.Key("empty").BeginObject().EndObject();
  json.Key("inner").BeginObject().Key("x").Number(0).Key("y\\").Bool(true).EndObject();
  json.Key("last").Bool(false).EndObject();
  EXPECT_EQ(json.text(),
            "{\"file\":\"a\\\"b\",\"n\":18446744073709551615,\"empty\":{},"
            "\"inner\":{\"x\":0,\"y\\\\\":true},\"last\":false}");
}

}  // namespace
}  // namespace codewash
