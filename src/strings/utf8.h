#pragma once

#include <string_view>

namespace codewash {

/// True when `text` is well-formed UTF-8: no stray or missing continuation bytes, no
/// overlong form, no surrogate (U+D800 to U+DFFF) and nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace codewash
