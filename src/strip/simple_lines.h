#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "strings/byte_block.h"

namespace codewash {

/// A line ended by a CR LF that holds no other CR, LF or NUL, and which of the bytes it holds
/// that bear on how the pipeline changes it.
struct SimpleLine {
  std::string_view text;  // without its CR LF
  bool at = false, bar = false, slash = false, form_feed = false;
};

/// Reads the simple lines of a stretch of input in order. The bytes are classified a window
/// at a time, sixteen at once and without a branch, into a bit for each CR and for each byte
/// that steers the pipeline or may make a line no simple one; a line is then read off those
/// bits, with no branch per block or per sign that the bytes decide.
class SimpleLines {
 public:
  explicit SimpleLines(std::string_view bytes) : bytes_(bytes) {}

  /// The line at `pos` when it is a simple one; false for any other line, which the full
  /// reading rules then take. Lines are read in order, though some may be passed over.
  bool Read(std::size_t pos, SimpleLine* line) {
    const char* const data = bytes_.data();
    const std::size_t size = bytes_.size();
    std::uint64_t at = 0, bar = 0, slash = 0;
    bool form_feed = false, not_simple = false;
    std::size_t word = pos / 64;
    std::uint64_t from_bit = ~std::uint64_t{0} << (pos % 64);
    std::size_t end = size;
    for (; word * 64 < size; ++word, from_bit = ~std::uint64_t{0}) {
      if (word - window_ >= kWindowWords) Classify(word);
      const Bits& bits = bits_[word - window_];
      const std::uint64_t cr = bits.cr & from_bit;
      // The bytes before the CR, or all from `pos` on when the word holds none.
      const std::uint64_t inside = from_bit & (cr != 0 ? (cr & -cr) - 1 : ~std::uint64_t{0});
      at |= bits.at & inside, bar |= bits.bar & inside, slash |= bits.slash & inside;
      // Control bytes are rare: each is looked up on its own.
      for (std::uint64_t control = bits.control & inside; control != 0; control &= control - 1) {
        const char c = data[word * 64 + static_cast<std::size_t>(std::countr_zero(control))];
        form_feed |= c == '\f';
        not_simple |= c == '\n' || c == '\0';
      }
      if (cr != 0) {
        end = word * 64 + static_cast<std::size_t>(std::countr_zero(cr));
        break;
      }
    }
    if (end + 1 >= size || data[end + 1] != '\n' || not_simple) return false;
    *line = {bytes_.substr(pos, end - pos), at != 0, bar != 0, slash != 0, form_feed};
    return true;
  }

 private:
  static constexpr std::size_t kWindowWords = 64;  // 4 KiB of input a window
  using Bytes = ByteBlock;
  using UnsignedBytes = unsigned char __attribute__((vector_size(16)));

  // A bit for each byte of 64 that is a CR, "@", "|", "/", or a control byte up to the form
  // feed (NUL, LF and the form feed among them), the first byte's lowest.
  struct Bits {
    std::uint64_t cr, at, bar, slash, control;
  };

  static Bits ClassifyWord(const char* p) {
    Bits bits{};
    for (std::size_t k = 0; k < 64; k += kByteBlock) {
      const Bytes v = LoadByteBlock(p + k);
      const Bytes control = reinterpret_cast<Bytes>(reinterpret_cast<UnsignedBytes>(v) <= '\f');
      bits.cr |= std::uint64_t{ByteBlockMask(v == '\r')} << k;
      bits.at |= std::uint64_t{ByteBlockMask(v == '@')} << k;
      bits.bar |= std::uint64_t{ByteBlockMask(v == '|')} << k;
      bits.slash |= std::uint64_t{ByteBlockMask(v == '/')} << k;
      bits.control |= std::uint64_t{ByteBlockMask(control)} << k;
    }
    return bits;
  }

  // Classifies the window of words from `word` on; the bits past the input's end are clear.
  void Classify(std::size_t word) {
    window_ = word;
    const char* const data = bytes_.data();
    const std::size_t size = bytes_.size();
    for (std::size_t k = 0; k < kWindowWords; ++k) {
      const std::size_t at = (word + k) * 64;
      if (at >= size) break;
      if (size - at >= 64) {
        bits_[k] = ClassifyWord(data + at);
        continue;
      }
      // The last bytes, fewer than a word, in a copy that does not read past the input.
      char last[64] = {};
      std::memcpy(last, data + at, size - at);
      Bits& bits = bits_[k] = ClassifyWord(last);
      const std::uint64_t inside = (std::uint64_t{1} << (size - at)) - 1;
      bits.cr &= inside, bits.at &= inside, bits.bar &= inside, bits.slash &= inside;
      bits.control &= inside;
    }
  }

  std::string_view bytes_;
  std::size_t window_ = static_cast<std::size_t>(-1) / 2;  // the first word classified
  std::array<Bits, kWindowWords> bits_;
};

}  // namespace codewash
