#include "strings/utf8.h"

#include <cstddef>

namespace codewash {

bool IsValidUtf8(std::string_view text) {
  const std::size_t size = text.size();
  for (std::size_t k = 0; k < size;) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c < 0x80) {
      ++k;
      continue;
    }
    // The lead byte settles the length and the range of the second byte; the narrow ranges
    // are what rule out overlong forms, surrogates and code points past U+10FFFF.
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (k + static_cast<std::size_t>(more) >= size) return false;
    for (int j = 1; j <= more; ++j) {
      const unsigned char next = static_cast<unsigned char>(text[k + static_cast<std::size_t>(j)]);
      if (next < low || next > high) return false;
      low = 0x80, high = 0xBF;
    }
    k += 1 + static_cast<std::size_t>(more);
  }
  return true;
}

}  // namespace codewash
