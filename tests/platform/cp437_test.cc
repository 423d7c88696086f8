/*
 * Checks how a code page 437 byte becomes a Unicode code point, UTF-8 bytes and an ASCII
 * substitute. DecodeOne turns the UTF-8 back into a code point, so two of the conversions can be
 * compared with each other. The first test pins chosen glyphs, and the second runs all 256 bytes
 * to show that no result could act as a terminal control.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

// Decodes one UTF-8 character that must fill `bytes` exactly; 0xFFFFFFFF when malformed.
char32_t DecodeOne(std::string_view bytes) {
  if (bytes.empty()) return 0xFFFFFFFF;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (b(0) < 0x80 && bytes.size() == 1) return b(0);
  if ((b(0) & 0xE0) == 0xC0 && bytes.size() == 2 && (b(1) & 0xC0) == 0x80) {
    // For byte 0x82 the UTF-8 is C3 A9: 3 shifted left by 6 is 0xC0, and with 0x29 it gives 0xE9.
    return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  }
  if ((b(0) & 0xF0) == 0xE0 && bytes.size() == 3 && (b(1) & 0xC0) == 0x80 &&
      (b(2) & 0xC0) == 0x80) {
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  // Four-byte forms end here too; the value lies above the Unicode range, so it cannot match a
  // real code point.
  return 0xFFFFFFFF;
}

TEST(Cp437, KeyGlyphs) {
  struct Case {
    int byte;
    char32_t unicode;
    char ascii;
  };
  const Case cases[] = {
      {0, U' ', ' '},         {1, U'\u263A', '.'},    {27, U'\u2190', '.'},
      {7, U'\u2022', '.'},    {13, U'\u266A', '.'},   {127, U'\u2302', '.'},
      {'A', U'A', 'A'},       {'~', U'~', '~'},       {0x82, U'\u00E9', 'e'},
      {0x9B, U'\u00A2', 'c'}, {0xB0, U'\u2591', '#'}, {0xB1, U'\u2592', '#'},
      {0xB2, U'\u2593', '#'}, {0xDB, U'\u2588', '#'}, {0xB3, U'\u2502', '|'},
      {0xBA, U'\u2551', '|'}, {0xC4, U'\u2500', '-'}, {0xCD, U'\u2550', '='},
      {0xDA, U'\u250C', '+'}, {0xBF, U'\u2510', '+'}, {0xC0, U'\u2514', '+'},
      {0xD9, U'\u2518', '+'}, {0xC9, U'\u2554', '+'}, {0xBB, U'\u2557', '+'},
      {0xC8, U'\u255A', '+'}, {0xBC, U'\u255D', '+'}, {0xC5, U'\u253C', '+'},
      {0xE1, U'\u00DF', 'B'}, {0xFE, U'\u25A0', '#'}, {0xFF, U'\u00A0', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode);
    EXPECT_EQ(DecodeOne(Cp437ToUtf8(c.byte)), c.unicode);
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii);
  }
}

TEST(Cp437, EveryByteMapsToSomethingPrintable) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t c = DecodeOne(Cp437ToUtf8(byte));
    EXPECT_EQ(c, Cp437ToUnicode(byte));
    EXPECT_GE(c, 0x20u);                   // no C0 control
    EXPECT_FALSE(c >= 0x7F && c <= 0x9F);  // no DEL, no C1 control (0x9B would be CSI)
    const char ascii = Cp437ToAscii(byte);
    EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E);
  }
}

}  // namespace
}  // namespace codewash
