#pragma once

#include <optional>

#include "strings/psf_font.h"

namespace codewash {

/// The font's glyphs for the 256 bytes of CP437, found through its table by the character
/// the PC shows for each byte (a font without a table is taken in CP437 order); nothing when
/// the font lacks any of them.
std::optional<PsfFont> Cp437Font(const PsfFile& file);

}  // namespace codewash
