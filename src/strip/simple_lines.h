#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#include "strings/byte_block.h"

namespace codewash {

/// A line ended by a CR LF that holds no other CR, LF or NUL, and which of the bytes it holds
/// that bear on how the pipeline changes it.
struct SimpleLine {
  std::string_view text;  // without its CR LF
  bool at = false, bar = false, slash = false, form_feed = false;
};

/// Reads the simple lines of a stretch of input in order, each in one pass over its bytes:
/// sixteen at a time, looking for its CR and for the bytes before it that steer the pipeline.
class SimpleLines {
  // The bytes that steer the pipeline, and those that make a line no simple one.
  static constexpr signed char kAt = 1, kBar = 2, kSlash = 4, kFormFeed = 8, kNotSimple = 16;
  static constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    classes['@'] = kAt, classes['|'] = kBar, classes['/'] = kSlash, classes['\f'] = kFormFeed;
    classes['\n'] = kNotSimple, classes['\0'] = kNotSimple;
    return classes;
  }();

 public:
  explicit SimpleLines(std::string_view bytes) : bytes_(bytes) {}

  /// The line at `pos` when it is a simple one; false for any other line, which the full
  /// reading rules then take.
  bool Read(std::size_t pos, SimpleLine* line) const {
    const char* const data = bytes_.data();
    const std::size_t size = bytes_.size();
    unsigned seen = 0;
    std::size_t at = pos;
    for (;; at += kBlock) {
      if (size - at < kBlock) {
        // The last bytes, fewer than a block.
        while (at < size && data[at] != '\r')
          seen |= kClasses[static_cast<unsigned char>(data[at++])];
        break;
      }
      const Bytes block = LoadByteBlock(data + at);
      const unsigned cr = ByteBlockMask(block == '\r');
      unsigned steering = ByteBlockMask(SteeringIn(block));
      if (cr != 0) steering &= (1u << std::countr_zero(cr)) - 1;
      // Steering bytes are few: each is looked up on its own.
      for (; steering != 0; steering &= steering - 1) {
        seen |= kClasses[static_cast<unsigned char>(data[at + std::countr_zero(steering)])];
      }
      if (cr != 0) {
        at += static_cast<std::size_t>(std::countr_zero(cr));
        break;
      }
    }
    if (at + 1 >= size || data[at + 1] != '\n' || (seen & kNotSimple) != 0) return false;
    *line = {bytes_.substr(pos, at - pos), (seen & kAt) != 0, (seen & kBar) != 0,
             (seen & kSlash) != 0, (seen & kFormFeed) != 0};
    return true;
  }

 private:
  static constexpr std::size_t kBlock = kByteBlock;
  using Bytes = ByteBlock;

  // All ones in each byte of `v` that steers the pipeline or makes a line no simple one.
  // The control bytes up to the form feed go in one compare: NUL, LF and the form feed among
  // them, the others, rare in a display file, looking up as nothing.
  static Bytes SteeringIn(Bytes v) {
    using UnsignedBytes = unsigned char __attribute__((vector_size(16)));
    const Bytes control = reinterpret_cast<Bytes>(reinterpret_cast<UnsignedBytes>(v) <= '\f');
    return (v == '@') | (v == '|') | (v == '/') | control;
  }

  std::string_view bytes_;
};

}  // namespace codewash
