#pragma once

#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace codewash {

/// A list that grows in blocks that never move, so that growing never holds the old and the
/// new room at once nor leaves half of it unused past the first blocks. The blocks double in
/// size from a few elements up to about 64 KB, so that a short list, which every short line
/// of environment codes makes, takes and gives back little. A block is raw room: an element
/// is made only when it is pushed.
template <typename T>
class Blocks {
  static_assert(std::is_trivially_destructible_v<T>);

 public:
  T& operator[](int i) { return *Element(i); }
  const T& operator[](int i) const { return *Element(i); }
  int size() const { return size_; }
  void push_back(const T& value) {
    const unsigned at = size_;
    if (at == 0 || (at < kFull ? at >= kFirst && std::has_single_bit(at) : (at & kMask) == 0))
      blocks_.push_back(
          std::make_unique_for_overwrite<Room[]>(at == 0 ? kFirst : std::min(at, kFull)));
    new (Slot(size_)->bytes) T(value);
    ++size_;
  }

 private:
  struct Room {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  // Block 0 holds kFirst elements, block k the next kFirst << (k - 1) up to kFull, and every
  // block after that kFull.
  static constexpr int kShift = std::bit_width(65536 / sizeof(T)) - 1;
  static constexpr unsigned kFull = 1u << kShift, kMask = kFull - 1;
  static constexpr int kFirstShift = 4;
  static constexpr unsigned kFirst = 1u << kFirstShift;
  static_assert(kShift > kFirstShift);

  Room* Slot(int i) const {
    const auto at = static_cast<unsigned>(i);
    if (at >= kFull) return &blocks_[kShift - kFirstShift + (at >> kShift)][at & kMask];
    if (at < kFirst) return &blocks_[0][at];
    const int width = std::bit_width(at);
    return &blocks_[width - kFirstShift][at - (1u << (width - 1))];
  }
  T* Element(int i) const { return std::launder(reinterpret_cast<T*>(Slot(i)->bytes)); }

  std::vector<std::unique_ptr<Room[]>> blocks_;
  int size_ = 0;
};

}  // namespace codewash
