// The C library's memcpy in a standalone module copies a word at a time; the line core copies
// a line or a run of unchanged lines at a time with it. A long copy is the module's
// memory.copy instruction; a short one is a few wide loads and stores, the last of them
// overlapping the one before instead of a loop over the odd bytes.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace {

template <typename Word>
void CopyEnds(unsigned char* to, const unsigned char* from, std::size_t size) {
  Word first, last;
  __builtin_memcpy(&first, from, sizeof(Word));
  __builtin_memcpy(&last, from + size - sizeof(Word), sizeof(Word));
  __builtin_memcpy(to, &first, sizeof(Word));
  __builtin_memcpy(to + size - sizeof(Word), &last, sizeof(Word));
}

}  // namespace

extern "C" void* memcpy(void* __restrict target, const void* __restrict source, std::size_t size) {
  unsigned char* to = static_cast<unsigned char*>(target);
  const unsigned char* from = static_cast<const unsigned char*>(source);
  if (size >= 256) {
    // With bulk memory on, this is the instruction, not a call.
    __builtin_memcpy(to, from, size);
  } else if (size >= 16) {
    const v128_t last = wasm_v128_load(from + size - 16);
    for (std::size_t at = 0; at + 16 < size; at += 16) {
      wasm_v128_store(to + at, wasm_v128_load(from + at));
    }
    wasm_v128_store(to + size - 16, last);
  } else if (size >= 8) {
    CopyEnds<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    CopyEnds<std::uint32_t>(to, from, size);
  } else if (size != 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
  return target;
}
