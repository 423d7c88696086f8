#include "strings/ebcdic.h"

#include <gtest/gtest.h>
#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

#include <set>
#include <string>

namespace codewash {
namespace {

std::string AllBytes(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text.push_back(static_cast<char>(i));
  return text;
}

TEST(Ebcdic, EncodesHelloAndBack) {
  EbcdicTables tables;
  EXPECT_EQ(Ascii2Ebcdic(tables, "Hello"), "\xC8\x85\x93\x93\x96");
  EXPECT_EQ(Ebcdic2Ascii(tables, "\xC8\x85\x93\x93\x96"), "Hello");
  EXPECT_EQ(Ascii2Ebcdic(tables, ""), "");
}

TEST(Ebcdic, AgreesWithCodePage500ExceptTheVerticalBar) {
  // Code page 500 facts, where it differs from the common US EBCDIC code page 37 or from
  // ASCII order; the bar is 6A here, not code page 500's BB.
  const struct {
    int ascii, ebcdic;
  } cases[] = {
      {'!', 0x4F},  {'[', 0x4A},  {']', 0x5A},  {'^', 0x5F},  {'|', 0x6A},  {'\\', 0xE0},
      {'{', 0xC0},  {'}', 0xD0},  {'~', 0xA1},  {'`', 0x79},  {'@', 0x7C},  {' ', 0x40},
      {'a', 0x81},  {'j', 0x91},  {'s', 0xA2},  {'A', 0xC1},  {'J', 0xD1},  {'S', 0xE2},
      {'0', 0xF0},  {'9', 0xF9},  {'\t', 0x05}, {'\n', 0x25}, {'\r', 0x0D}, {0x7F, 0x07},
      {0x04, 0x37}, {0x1A, 0x3F},
  };
  EbcdicTables tables;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ascii);
    EXPECT_EQ(Ascii2Ebcdic(tables, std::string(1, static_cast<char>(c.ascii))),
              std::string(1, static_cast<char>(c.ebcdic)));
  }
  const std::string& table = tables.Ebcdic();
  ASSERT_EQ(table.size(), 128u);
  EXPECT_EQ(std::set<char>(table.begin(), table.end()).size(), 128u);
  EXPECT_EQ(tables.Identity(), AllBytes(0, 127));
}

#if __has_include(<iconv.h>)
// The C library's own IBM500 converter, byte for byte; the vertical bar is the one place the
// program's table differs (6A for code page 500's BB).
TEST(Ebcdic, MatchesTheSystemsCodePage500ConverterButForTheBar) {
  iconv_t converter = iconv_open("IBM500", "ASCII");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM500 converter here";
  EbcdicTables tables;
  for (int c = 0; c < 128; ++c) {
    SCOPED_TRACE(c);
    char in = static_cast<char>(c), out = 0;
    char* in_at = &in;
    char* out_at = &out;
    std::size_t in_left = 1, out_left = 1;
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    const char ours = tables.Ebcdic()[c];
    if (c == '|') {
      EXPECT_EQ(out, '\xBB');
      EXPECT_EQ(ours, '\x6A');
    } else {
      EXPECT_EQ(ours, out);
    }
  }
  iconv_close(converter);
}
#endif

TEST(Ebcdic, RoundTripsEveryAsciiCharacter) {
  EbcdicTables tables;
  const std::string ascii = AllBytes(0, 127);
  EXPECT_EQ(Ebcdic2Ascii(tables, Ascii2Ebcdic(tables, ascii)), ascii);
}

TEST(Ebcdic, HighBytesPassEncodingButMayDecode) {
  EbcdicTables tables;
  const std::string high = AllBytes(128, 255);
  EXPECT_EQ(Ascii2Ebcdic(tables, high), high);
  EXPECT_EQ(Ebcdic2Ascii(tables, Ascii2Ebcdic(tables, "\xC1")), "A");

  // Bytes that are no table entry decode to themselves: 66 below 128, 62 above.
  const std::string& table = tables.Ebcdic();
  int no_entry_low = 0, no_entry_high = 0;
  for (int i = 0; i < 256; ++i) {
    const std::string byte(1, static_cast<char>(i));
    if (table.find(byte) != std::string::npos) continue;
    ++(i < 128 ? no_entry_low : no_entry_high);
    EXPECT_EQ(Ebcdic2Ascii(tables, byte), byte) << i;
  }
  EXPECT_EQ(no_entry_low, 66);
  EXPECT_EQ(no_entry_high, 62);
}

TEST(Ebcdic, DecodingAsciiChangesOnlyTableEntries) {
  EbcdicTables tables;
  EXPECT_EQ(Ebcdic2Ascii(tables, "A a@?"), "A / \x1A");
  EXPECT_EQ(Ebcdic2Ascii(tables, "\x05\x25"), "\t\n");
}

}  // namespace
}  // namespace codewash
