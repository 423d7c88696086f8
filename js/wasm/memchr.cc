// The line core finds each line's end and its rare steering bytes with memchr; the C library's
// looks at one 4-byte word at a time, which made it most of the module's time. This one looks
// at 64 bytes a step.
#include <wasm_simd128.h>

#include <cstddef>

extern "C" void* memchr(const void* source, int c, std::size_t size) {
  const unsigned char* at = static_cast<const unsigned char*>(source);
  const unsigned char byte = static_cast<unsigned char>(c);
  const v128_t wanted = wasm_i8x16_splat(static_cast<char>(byte));
  auto hits = [&](const unsigned char* block) {
    return wasm_i8x16_eq(wasm_v128_load(block), wanted);
  };
  for (; size >= 64; at += 64, size -= 64) {
    const v128_t a = hits(at), b = hits(at + 16), c2 = hits(at + 32), d = hits(at + 48);
    if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(c2, d)))) continue;
    const unsigned mask = static_cast<unsigned>(wasm_i8x16_bitmask(a)) |
                          static_cast<unsigned>(wasm_i8x16_bitmask(b)) << 16;
    if (mask != 0) return const_cast<unsigned char*>(at + __builtin_ctz(mask));
    const unsigned high = static_cast<unsigned>(wasm_i8x16_bitmask(c2)) |
                          static_cast<unsigned>(wasm_i8x16_bitmask(d)) << 16;
    return const_cast<unsigned char*>(at + 32 + __builtin_ctz(high));
  }
  for (; size >= 16; at += 16, size -= 16) {
    const int mask = wasm_i8x16_bitmask(hits(at));
    if (mask != 0) return const_cast<unsigned char*>(at + __builtin_ctz(mask));
  }
  for (; size > 0; ++at, --size) {
    if (*at == byte) return const_cast<unsigned char*>(at);
  }
  return nullptr;
}
