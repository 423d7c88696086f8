// The line core finds each line's end and its rare steering bytes with memchr; the C library's
// looks at one 4-byte word at a time, which made it most of the module's time. This one looks
// at 16 bytes a step, 64 while it finds nothing. Its loads are of whole aligned blocks, the
// bytes outside the range masked off: such a block never crosses a 64 KiB page of the
// module's memory, so it is all there whenever one of its bytes is, and a short range is one
// or two loads instead of a loop over its bytes.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace {

// A bit for each byte of the aligned block at `block` that equals the wanted byte.
unsigned Hits(const unsigned char* block, v128_t wanted) {
  return static_cast<unsigned>(wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(block), wanted)));
}

}  // namespace

extern "C" void* memchr(const void* source, int c, std::size_t size) {
  if (size == 0) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(source);
  const v128_t wanted = wasm_i8x16_splat(static_cast<char>(c));
  const unsigned skip = static_cast<unsigned>(start & 15);
  const unsigned char* block = reinterpret_cast<const unsigned char*>(start - skip);
  // The first block, from the range's start on; `left` counts the range's bytes from `block`.
  unsigned mask = Hits(block, wanted) & (0xffffu << skip);
  std::size_t left = size + skip;
  for (;;) {
    if (left < 16) mask &= (1u << left) - 1;
    if (mask != 0) return const_cast<unsigned char*>(block + __builtin_ctz(mask));
    if (left <= 16) return nullptr;
    block += 16, left -= 16;
    for (; left >= 64; block += 64, left -= 64) {
      const v128_t a = wasm_i8x16_eq(wasm_v128_load(block), wanted);
      const v128_t b = wasm_i8x16_eq(wasm_v128_load(block + 16), wanted);
      const v128_t c2 = wasm_i8x16_eq(wasm_v128_load(block + 32), wanted);
      const v128_t d = wasm_i8x16_eq(wasm_v128_load(block + 48), wanted);
      if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(c2, d)))) continue;
      const unsigned low = static_cast<unsigned>(wasm_i8x16_bitmask(a)) |
                           static_cast<unsigned>(wasm_i8x16_bitmask(b)) << 16;
      if (low != 0) return const_cast<unsigned char*>(block + __builtin_ctz(low));
      const unsigned high = static_cast<unsigned>(wasm_i8x16_bitmask(c2)) |
                            static_cast<unsigned>(wasm_i8x16_bitmask(d)) << 16;
      return const_cast<unsigned char*>(block + 32 + __builtin_ctz(high));
    }
    if (left == 0) return nullptr;
    mask = Hits(block, wanted);
  }
}
