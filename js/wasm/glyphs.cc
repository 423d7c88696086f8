// The glyph table reaches JavaScript from the program's own, so the package shows every byte
// as the terminal view does.
#include <cstdint>

#include "platform/cp437.h"

extern "C" __attribute__((used)) std::uint32_t codewash_wasm_glyph(std::uint8_t byte) {
  return static_cast<std::uint32_t>(codewash::Cp437ToUnicode(byte));
}
