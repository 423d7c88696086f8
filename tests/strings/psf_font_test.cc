#include "strings/psf_font.h"

#include <gtest/gtest.h>

#include <string>

#include "codes/screen_font.h"

namespace codewash {
namespace {

// Glyph k of `count` is `height` rows of the byte k.
std::string Glyphs(int count, int height) {
  std::string bits;
  for (int k = 0; k < count; ++k)
    bits.append(static_cast<std::size_t>(height), static_cast<char>(k));
  return bits;
}

TEST(PsfFont, ReadsPsf1AndPsf2AndTheirTables) {
  // PSF1 without a table: the glyphs stand in CP437 order.
  const std::string psf1 = std::string("\x36\x04\x00\x10", 4) + Glyphs(256, 16);
  std::optional<PsfFile> file = ReadPsfFile(psf1);
  ASSERT_TRUE(file.has_value());
  std::optional<PsfFont> font = Cp437Font(*file);
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->Row(0xCD, 15), 0xCD);

  // PSF2 with a table that puts U+2550 (CP437's 0xCD) on glyph 7 and the rest in order.
  std::string psf2("\x72\xb5\x4a\x86", 4);
  auto le32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) psf2.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
  };
  le32(0), le32(32), le32(1), le32(256), le32(8), le32(8), le32(8);
  psf2 += Glyphs(256, 8);
  std::string table;
  for (int k = 0; k < 256; ++k) {
    if (k == 7) table += "\xe2\x95\x90";  // U+2550
    table +=
        "\xfe"
        "ab";  // a sequence, not read
    table += "\xff";
  }
  // Every other byte's character on its own glyph number: enough for the bytes that are
  // ASCII; the rest of CP437 is missing, so the font is refused.
  file = ReadPsfFile(psf2 + table);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->height, 8);
  ASSERT_EQ(file->characters.size(), 1u);
  EXPECT_EQ(file->characters[0], (std::pair<char32_t, int>{U'\u2550', 7}));
  EXPECT_FALSE(Cp437Font(*file).has_value());
}

TEST(PsfFont, RefusesWhatIsNoFont) {
  for (const std::string& bytes :
       {std::string(), std::string("\x36\x04\x00\x10", 4) + Glyphs(100, 16),
        std::string("\x1f\x8b garbage"), std::string(300, 'x')}) {
    EXPECT_FALSE(ReadPsfFile(bytes).has_value());
  }
}

}  // namespace
}  // namespace codewash
