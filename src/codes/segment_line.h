#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codes/blocks.h"

namespace codewash {

/// A line held as its segments, the texts between its "@"s, in a list, so that an "@", a
/// segment and the next "@" can be replaced anywhere in time near that place. Each segment
/// knows its length, a hash of its text and an order key. The line's own segments cost a few
/// bytes each until a replacement reaches them: a hostile line holds one every byte or two.
/// The texts are views of the line and of the values put in: both must outlive this object.
///
/// Only the segments a caller may replace need a place in the list of their own: the others
/// that replacements make are kept together, so that a member of the list may hold several
/// segments, "@"s and all, and a line of copies of a value with "@"s folds into a few.
class SegmentLine {
 public:
  /// The bytes a verdict on a segment sees: a text of this many bytes or more is judged by
  /// its first kLook bytes and by whether an "@" opens it, alone.
  static constexpr std::size_t kLook = 7;
  /// True when a segment must keep a place of its own: `head` is its first kLook bytes or
  /// all of a shorter text, `opened` and `closed` tell whether an "@" stands before and after.
  using Lone = bool (*)(std::string_view head, bool opened, bool closed);
  /// A value split at its "@"s, with what joining it to a segment needs; views the value.
  struct Part {
    std::string_view text;
    std::uint64_t hash = 0, power = 1;
  };
  using Value = std::vector<Part>;
  /// Orders the live segments: a smaller key stands further left. A segment that a
  /// replacement made ranks among those after the same segment of the line.
  struct Order {
    int anchor = 0;          // the line's own segment it is, or stands after
    std::uint64_t rank = 0;  // 0 for the line's own segment
    auto operator<=>(const Order&) const = default;
  };

  /// Splits `line` at every "@"; segment 0 is the text before the first one. A segment that
  /// a replacement makes keeps a place of its own when `lone` says so; by default all do.
  /// Joined short texts are copied into blocks of `copy_block` bytes (tests make them tiny).
  explicit SegmentLine(std::string_view line, Lone lone = nullptr,
                       std::size_t copy_block = 1 << 16);
  SegmentLine(const SegmentLine&) = delete;
  SegmentLine& operator=(const SegmentLine&) = delete;

  /// Splits `value` at its "@"s into one part more than it holds "@"s.
  static Value Split(std::string_view value);

  // Below, a "segment" is a member of the list: one segment of the line, or several with the
  // "@"s between them when no one of them is lone. The list holds an "@" between members.

  /// How many segment ids have been given out; ids are below this. The line's own segments
  /// have the ids below the count of its "@"s plus one, in line order.
  int Ids() const { return slots_.size(); }
  /// The first segment of the line, which no "@" opens.
  int Head() const { return 0; }
  /// The segment after `id`, which is alive; -1 after the last.
  int Next(int id) const {
    const int slot = slots_[id];
    return slot >= 0 ? nodes_[slot].next : id + 1 < originals_ ? id + 1 : -1;
  }
  /// The segment before `id`, which is alive; -1 before the head.
  int Prev(int id) const {
    const int slot = slots_[id];
    return slot >= 0 ? nodes_[slot].prev : id - 1;
  }
  /// False once the segment has been replaced or joined into the one before it.
  bool Alive(int id) const { return slots_[id] != kDead; }
  /// True when an "@" opens the segment and another follows it.
  bool Enclosed(int id) const { return Prev(id) >= 0 && Next(id) >= 0; }
  /// The order key of a live segment.
  Order Key(int id) const {
    const int slot = slots_[id];
    if (slot < 0) return {id, 0};
    return {id < originals_ ? id : anchors_[id - originals_], nodes_[slot].rank};
  }
  /// Counts the times some keys were given out anew; keys of different counts do not compare.
  int KeyGeneration() const { return key_generation_; }
  /// True when an "@" opens the segment and its text begins with `start`.
  bool OpensWith(int id, std::string_view start) const;
  /// True when an "@" opens the segment and its text is exactly `text`.
  bool OpensExactly(int id, std::string_view text) const;
  /// A hash of the segment's text, equal for equal texts. For a segment no replacement has
  /// reached it takes a pass over the text.
  std::uint64_t Hash(int id) const;
  /// True when the two segments hold the same text.
  bool SameText(int a, int b) const;
  /// The segment's text.
  std::string Text(int id) const;
  /// True when the last segment of the line that `id` holds is opened by an "@" and is
  /// exactly `text`, which is shorter than kLook bytes.
  bool EndsWithExactly(int id, std::string_view text) const;

  /// Replaces the "@" that opens `site` (enclosed, one segment of the line), its text and
  /// the "@" after it by `value`, the parts of one text as Split gives them: the segment
  /// before, the value's parts and the segment after are joined at the value's "@"s into
  /// segments whose ids are appended to `created`. The first keeps the id and order key of
  /// the segment before, whose text it now is; the others are new. Where the segment before
  /// or after holds several, one that turns lone is parted from the rest, which keeps its id.
  /// With `last_apart`, what is joined to the value's last part stands alone, lone or not,
  /// when it is shorter than kLook bytes.
  /// Returns the ids of the segments that hold what was joined to the value's first part
  /// and to its last.
  struct Joined {
    int first, last;
  };
  Joined Replace(int site, const Value& value, std::vector<int>& created, bool last_apart = false);

  /// The whole line.
  std::string Join() const;
  /// The size of the whole line.
  std::size_t Size() const;

 private:
  // A segment that a replacement reached is a node of 40 bytes, and a piece of its text 24;
  // nodes of segments replaced since are used again. A text that no join has touched is
  // where it stands, with no piece.
  static constexpr std::uint64_t kChained = std::uint64_t{1} << 63;  // above every hash
  // Marks a text whose hash is not worked out: a whole text of the line's own segment until a
  // hash is asked for, one parted from a longer text, and every plural one.
  static constexpr std::uint64_t kUnhashed = std::uint64_t{1} << 62;
  // Marks a text that may hold "@"s, several segments of the line: it is never hashed.
  static constexpr std::uint64_t kPlural = std::uint64_t{1} << 61;
  static constexpr std::uint64_t kFlags = kChained | kUnhashed | kPlural;
  static constexpr char kAt[] = "@";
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
  // The "@" between segments put together.
  static constexpr Rope kAtRope{kPlural | kUnhashed, 1, {kAt}};
  struct Piece {
    const char* data = nullptr;
    std::uint32_t size = 0;    // a longer text takes several pieces
    int next = -1, prev = -1;  // chained both ways: a text is parted at either end
    std::string_view text() const { return {data, size}; }
  };
  // Up to kLook bytes at one end of a text, as far as its first or last "@".
  struct Edge {
    std::array<char, kLook> bytes{};
    std::size_t size = 0;
    bool at = false;      // an "@" ends them
    bool longer = false;  // kLook bytes and no "@" among them
    std::string_view text() const { return {bytes.data(), size}; }
  };
  // A text that a replacement puts together, and whether it must stand alone.
  struct Unit {
    Rope text;
    bool lone = false;
  };
  // A place in a rope's text: a piece, or kWhole for the text of a rope with none.
  static constexpr int kWhole = -2;
  // The anchor of the line's own segment is its id; those of made segments are in anchors_.
  struct Node {
    Rope text;
    std::uint64_t rank = 0;
    int prev = -1, next = -1;
  };
  static_assert(sizeof(Node) <= 40);
  // A slot that is not a node's number: the line's own segment as it stands, or a dead one.
  static constexpr int kAsItStands = -1, kDead = -2;
  // The rank step past an anchor's last rank: room for 2^32 such replacements.
  static constexpr std::uint64_t kStep = std::uint64_t{1} << 32;

  static Rope MakeRope(std::string_view text, std::uint64_t hash);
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
  /// The text of its first segment, or of its last.
  Edge FirstEdge(const Rope& rope) const;
  Edge LastEdge(const Rope& rope) const;
  /// Takes the last `size` bytes off the rope.
  void CutBack(Rope& rope, std::size_t size);
  /// Takes the text up to the rope's first "@" and that "@" off the rope and returns the text,
  /// hashed; `rest` tells whether an "@" was there, else the rope is all taken.
  Rope CutFront(Rope& rope, bool& rest);
  /// The rope with its hash worked out, if it has none.
  Rope Hashed(Rope rope) const;
  /// A copy of a short text, hashed.
  Rope Copied(std::string_view text);
  /// True when the segment is one segment of the line, and lone where it stands.
  bool LoneMember(int id) const;
  /// True when the text put together from `texts`, opened and closed so, is lone.
  bool LoneText(std::initializer_list<std::string_view> texts, bool opened, bool closed) const;
  /// The rope of the whole value, "@"s and all.
  Rope WholeValue(const Value& value) const;
  /// Gives the segments after `from` up to `to` ranks between theirs.
  void RankBetween(int from, int to);
  /// The hash's base to the power `size`, which a text of that size shifts a hash by.
  std::uint64_t PowerOf(std::size_t size) const;
  /// The text of the line's own segment `id`, which no replacement has reached.
  std::string_view AsItStands(int id) const;
  /// The segment's text, with its hash when `hashed` and perhaps kUnhashed when not.
  Rope TextOf(int id, bool hashed = false) const;
  /// True when the segment's text may hold "@"s.
  bool Plural(int id) const { return slots_[id] >= 0 && (nodes_[slots_[id]].text.hash & kPlural); }
  /// The segment's node, made from the line when it has none yet.
  Node& Reach(int id);
  /// Keeps `node` in a free slot and returns the slot.
  int StoreNode(const Node& node);
  /// A new segment, not yet linked; returns its id.
  int AddNode(const Rope& text, Order key);
  void Link(int left, int right);
  void Kill(int id);
  /// Ranks the segments after `anchor` evenly again, when two of them have no room between.
  void RankAnew(int anchor, int member);

  std::string_view line_;
  Lone lone_;
  std::vector<Unit> units_;  // the texts of the replacement under way
  // Where each of the line's own segments ends, low 32 bits; above 4 GB the high part counts
  // the entries of wraps_ at or before the segment.
  std::vector<std::uint32_t> ends_;
  std::vector<int> wraps_;
  int originals_ = 0;
  Blocks<int> slots_;    // by id: the node's number, kAsItStands or kDead
  Blocks<int> anchors_;  // by id less originals_: the anchor of a made segment
  Blocks<Node> nodes_;
  std::vector<int> free_nodes_;
  Blocks<Piece> pieces_;
  // Short texts that joins put together are copied here side by side, so that a joined text
  // is one run of bytes instead of a piece for each text in it. The blocks never move.
  static constexpr std::size_t kShort = 12;
  std::size_t copy_block_;
  std::vector<std::unique_ptr<char[]>> copy_blocks_;
  std::size_t copied_ = 0;  // bytes used in the last block
  std::array<std::uint64_t, 64> small_powers_{};
  int key_generation_ = 0;
};

}  // namespace codewash
