#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace codewash {

/// A line held as its segments, the texts between its "@"s, in a list, so that an "@", a
/// segment and the next "@" can be replaced anywhere in time near that place. Each segment
/// knows its length, a hash of its text and an order key. The texts are views
/// of the line and of the values put in: both must outlive this object.
class SegmentLine {
 public:
  /// A value split at its "@"s, with what joining it to a segment needs; views the value.
  struct Part {
    std::string_view text;
    std::uint64_t hash = 0, power = 1;
  };
  using Value = std::vector<Part>;

  /// Splits `line` at every "@"; segment 0 is the text before the first one. Joined short
  /// texts are copied into blocks of `copy_block` bytes (tests make them tiny).
  explicit SegmentLine(std::string_view line, std::size_t copy_block = 1 << 16);
  SegmentLine(const SegmentLine&) = delete;
  SegmentLine& operator=(const SegmentLine&) = delete;

  /// Splits `value` at its "@"s into one part more than it holds "@"s.
  static Value Split(std::string_view value);

  /// How many segment ids have been given out; ids are below this.
  int Ids() const { return nodes_.size(); }
  /// The first segment of the line, which no "@" opens.
  int Head() const { return head_; }
  /// The segment after `id`; -1 after the last.
  int Next(int id) const { return nodes_[id].next; }
  /// The segment before `id`; -1 before the head.
  int Prev(int id) const { return nodes_[id].prev; }
  /// False once the segment has been replaced or joined into the one before it.
  bool Alive(int id) const { return alive_bits_[id]; }
  /// True when an "@" opens the segment and another follows it.
  bool Enclosed(int id) const { return nodes_[id].prev >= 0 && nodes_[id].next >= 0; }
  /// Orders the live segments: a smaller key stands further left.
  std::uint64_t Key(int id) const { return nodes_[id].key; }
  /// Counts the times every key was given out anew; keys of different counts do not compare.
  int KeyGeneration() const { return key_generation_; }
  /// True when an "@" opens the segment and its text begins with `start`.
  bool OpensWith(int id, std::string_view start) const;
  /// True when an "@" opens the segment and its text is exactly `text`.
  bool OpensExactly(int id, std::string_view text) const;
  /// A hash of the segment's text, equal for equal texts.
  std::uint64_t Hash(int id) const { return nodes_[id].text.hash & ~kChained; }
  /// True when the two segments hold the same text.
  bool SameText(int a, int b) const;
  /// The segment's text.
  std::string Text(int id) const;

  /// Replaces the "@" that opens `site` (enclosed), its text and the "@" after it by
  /// `value`: the segment before, the value's parts and the segment after are joined at the
  /// value's "@"s into segments whose ids are appended to `created`. The first keeps the id
  /// and order key of the segment before, whose text it now is; the others are new.
  void Replace(int site, const Value& value, std::vector<int>& created);

  /// The whole line.
  std::string Join() const;

 private:
  // A hostile line holds a segment every byte or two, so these stay small: a node is 40 bytes
  // and a piece 16. A text that no join has touched is where it stands, with no piece.
  static constexpr std::uint64_t kChained = std::uint64_t{1} << 63;  // above every hash
  struct Chain {
    int first, last;  // pieces, chained
  };
  struct Rope {
    std::uint64_t hash = 0;  // with kChained when the text is in pieces
    std::size_t size = 0;
    union {
      const char* at;
      Chain chain;
    } place{nullptr};
  };
  struct Piece {
    const char* data = nullptr;
    std::uint32_t size = 0;  // a longer text takes several pieces
    int next = -1;
    std::string_view text() const { return {data, size}; }
  };
  // A place in a rope's text: a piece, or kWhole for the text of a rope with none.
  static constexpr int kWhole = -2;
  struct Node {
    Rope text;
    int prev = -1, next = -1;
    std::uint64_t key = 0;
  };

  // Grows in blocks that never move, so that growing never holds the old and the new at once
  // nor leaves half a block's worth unused past the first. A block is raw room: an element
  // is made only when it is pushed, so a short line does not pay for a whole block.
  template <typename T>
  class Blocks {
    static_assert(std::is_trivially_destructible_v<T>);

   public:
    T& operator[](int i) { return *Slot(i); }
    const T& operator[](int i) const { return *Slot(i); }
    int size() const { return size_; }
    void push_back(const T& value) {
      if ((size_ & kMask) == 0)
        blocks_.push_back(std::make_unique_for_overwrite<Room[]>(kMask + 1));
      new (blocks_[size_ >> kShift][size_ & kMask].bytes) T(value);
      ++size_;
    }

   private:
    struct Room {
      alignas(T) unsigned char bytes[sizeof(T)];
    };
    T* Slot(int i) const {
      return std::launder(reinterpret_cast<T*>(blocks_[i >> kShift][i & kMask].bytes));
    }
    static constexpr int kShift = 14;
    static constexpr int kMask = (1 << kShift) - 1;
    std::vector<std::unique_ptr<Room[]>> blocks_;
    int size_ = 0;
  };

  Rope MakeRope(std::string_view text, std::uint64_t hash);
  int FirstPart(const Rope& rope) const {
    return rope.hash & kChained ? rope.place.chain.first : kWhole;
  }
  bool LastPart(const Rope& rope, int part) const {
    return part == kWhole || part == rope.place.chain.last;
  }
  std::string_view PartText(const Rope& rope, int part) const {
    return part == kWhole ? std::string_view(rope.place.at, rope.size) : pieces_[part].text();
  }
  /// The rope with its text in pieces.
  Rope Chained(const Rope& rope);
  /// Where the rope's text ends, when that is the end of the bytes copied so far.
  bool EndsAtCopies(const Rope& rope) const;
  /// Copies the rope's text after the bytes copied so far, which must have room for it.
  void CopyOut(const Rope& rope);
  /// Makes room for `size` more bytes after the bytes copied so far, moving to a new block if
  /// need be; false when the bytes copied so far end where they did.
  bool RoomForCopies(std::size_t size);
  /// True when the rope's text begins with `start`.
  bool Begins(const Rope& rope, std::string_view start) const;
  void Append(Rope& to, const Rope& more);
  /// The hash's base to the power `size`, which a text of that size shifts a hash by.
  std::uint64_t PowerOf(std::size_t size) const;
  int AddNode(const Rope& text, std::uint64_t key);
  void Link(int left, int right);
  void Kill(int id);
  void GiveKeysAnew();

  Blocks<Node> nodes_;
  Blocks<Piece> pieces_;
  // Short texts that joins put together are copied here side by side, so that a joined text
  // is one run of bytes instead of a piece for each text in it. The blocks never move.
  static constexpr std::size_t kShort = 12;
  std::size_t copy_block_;
  std::vector<std::unique_ptr<char[]>> copy_blocks_;
  std::size_t copied_ = 0;        // bytes used in the last block
  std::vector<bool> alive_bits_;  // by id: false once replaced or joined into the one before
  std::array<std::uint64_t, 64> small_powers_{};
  int head_ = 0;
  int alive_ = 0;
  int key_generation_ = 0;
};

}  // namespace codewash
