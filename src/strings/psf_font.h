#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codewash {

/// A console bitmap font of 8 pixels a row: glyph `c` is rows [c * height, (c + 1) * height)
/// of `bits`, one byte a row, the leftmost pixel in the high bit. Glyphs are in CP437 order.
struct PsfFont {
  int height = 0;
  std::string bits;  // 256 glyphs

  /// The row `y` of the glyph for `c`.
  std::uint8_t Row(unsigned char c, int y) const {
    return static_cast<std::uint8_t>(bits[static_cast<std::size_t>(c) * height + y]);
  }
};

/// A PSF font file's glyphs, 8 pixels wide, in the file's order, and the characters its
/// table says each glyph draws (none when it has no table).
struct PsfFile {
  int height = 0, count = 0;
  std::string bits;
  std::vector<std::pair<char32_t, int>> characters;  // a character and its glyph
};

/// Reads a PSF1 or PSF2 font of at least 256 glyphs 8 pixels wide, gzipped or not; nothing
/// when `bytes` hold no such font (or the build cannot unpack gzip).
std::optional<PsfFile> ReadPsfFile(std::string_view bytes);

}  // namespace codewash
