#pragma once

#include <cstdint>
#include <string_view>

namespace codewash {

/// The character the PC shows for a code page 437 byte: the glyphs of bytes 1-31 and 127
/// included; NUL shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);
/// The same character encoded as UTF-8 (1 to 3 bytes, never a control character).
std::string_view Cp437ToUtf8(std::uint8_t byte);
/// A printable ASCII stand-in for terminals without UTF-8: lines to + - = |, shades and
/// blocks to #, accented letters to their base letter, control glyphs to '.'.
char Cp437ToAscii(std::uint8_t byte);

}  // namespace codewash
