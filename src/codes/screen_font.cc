#include "codes/screen_font.h"

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace codewash {

std::optional<PsfFont> Cp437Font(const PsfFile& file) {
  PsfFont font;
  font.height = file.height;
  const std::size_t glyph = static_cast<std::size_t>(file.height);
  if (file.characters.empty()) {
    font.bits = file.bits.substr(0, 256 * glyph);
    return font;
  }
  std::map<char32_t, int> glyphs;
  for (const auto& [character, index] : file.characters) glyphs.emplace(character, index);
  for (int byte = 0; byte < 256; ++byte) {
    // NUL draws as a blank.
    const char32_t shown = byte == 0 ? U' ' : Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    const auto found = glyphs.find(shown);
    if (found == glyphs.end()) return std::nullopt;
    font.bits.append(file.bits, static_cast<std::size_t>(found->second) * glyph, glyph);
  }
  return font;
}

}  // namespace codewash
