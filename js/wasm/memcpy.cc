// The C library's memcpy in a standalone module copies a word at a time; the line core copies
// runs of unchanged lines and whole outputs with it. The module's memory.copy instruction does
// a long copy much faster, and a short one in a plain loop costs less than the instruction.
#include <cstddef>

extern "C" void* memcpy(void* __restrict target, const void* __restrict source, std::size_t size) {
  if (size >= 64) {
    // With bulk memory on, this is the instruction, not a call.
    __builtin_memcpy(target, source, size);
    return target;
  }
  unsigned char* to = static_cast<unsigned char*>(target);
  const unsigned char* from = static_cast<const unsigned char*>(source);
#pragma clang loop unroll(disable) vectorize(disable)
  while (size-- != 0) *to++ = *from++;
  return target;
}
