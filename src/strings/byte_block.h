#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace codewash {

/// Sixteen bytes at once, for searches through a line that compare every byte with a few.
typedef signed char ByteBlock __attribute__((vector_size(16)));
inline constexpr std::size_t kByteBlock = sizeof(ByteBlock);

/// The sixteen bytes at `p`.
inline ByteBlock LoadByteBlock(const char* p) {
  ByteBlock block;
  std::memcpy(&block, p, kByteBlock);
  return block;
}

/// A bit for each byte of `v` that is all ones (as a comparison leaves it), the first byte's
/// lowest.
inline unsigned ByteBlockMask(ByteBlock v) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
#elif defined(__wasm_simd128__)
  return static_cast<unsigned>(wasm_i8x16_bitmask(reinterpret_cast<v128_t>(v)));
#else
  unsigned mask = 0;
  for (std::size_t k = 0; k < kByteBlock; ++k) mask |= (v[k] != 0 ? 1u : 0u) << k;
  return mask;
#endif
}

/// The place of the first `c` in `text` at or after `from`, or npos. Codes stand a few bytes
/// apart in a short line, where a look at the next sixteen at once beats a library call.
inline std::size_t FindByteNear(std::string_view text, std::size_t from, char c) {
  const std::size_t n = text.size();
  for (int block = 0; block < 4 && from < n && n - from >= kByteBlock; ++block) {
    if (const unsigned at = ByteBlockMask(LoadByteBlock(text.data() + from) == c)) {
      return from + static_cast<std::size_t>(std::countr_zero(at));
    }
    from += kByteBlock;
  }
  if (n - std::min(from, n) < kByteBlock) {
    for (; from < n; ++from) {
      if (text[from] == c) return from;
    }
    return std::string_view::npos;
  }
  return text.find(c, from);
}

}  // namespace codewash
