// The line core compares short texts with fixed ones (a run of eight blanks, a code's name)
// through memcmp, which the compiler does not expand here and the C library's compares a byte
// at a time. This one compares 16 bytes a step, then 8 and 4 at once.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace {

// The difference of the first bytes that differ in `a` and `b`, which do.
template <typename Word>
int FirstDifference(Word a, Word b) {
  const int shift = __builtin_ctzll(static_cast<std::uint64_t>(a ^ b)) & ~7;
  return static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
}

template <typename Word>
Word Load(const unsigned char* at) {
  Word word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

extern "C" int memcmp(const void* left, const void* right, std::size_t size) {
  const unsigned char* a = static_cast<const unsigned char*>(left);
  const unsigned char* b = static_cast<const unsigned char*>(right);
  for (; size >= 16; a += 16, b += 16, size -= 16) {
    const unsigned same =
        static_cast<unsigned>(wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(a), wasm_v128_load(b))));
    if (same != 0xffff) {
      const int at = __builtin_ctz(~same);
      return static_cast<int>(a[at]) - static_cast<int>(b[at]);
    }
  }
  if (size >= 8) {
    const std::uint64_t x = Load<std::uint64_t>(a), y = Load<std::uint64_t>(b);
    if (x != y) return FirstDifference(x, y);
    a += 8, b += 8, size -= 8;
  }
  if (size >= 4) {
    const std::uint32_t x = Load<std::uint32_t>(a), y = Load<std::uint32_t>(b);
    if (x != y) return FirstDifference(x, y);
    a += 4, b += 4, size -= 4;
  }
  for (; size > 0; ++a, ++b, --size) {
    if (*a != *b) return static_cast<int>(*a) - static_cast<int>(*b);
  }
  return 0;
}
