#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "codes/blocks.h"
#include "codes/text_rope.h"

namespace codewash {

/// A line held as its segments, the texts between its "@"s, in a list, so that an "@", a
/// segment and the next "@" can be replaced anywhere in time near that place. Each segment
/// knows its length, a hash of its text and an order key. The line's own segments cost a few
/// bytes each until a replacement reaches them: a hostile line holds one every byte or two.
/// The texts are views of the line and of the values put in: both must outlive this object.
///
/// Only the segments a caller may replace need a place in the list of their own: they are
/// lone, as the caller's verdict says. The others that replacements make are kept together,
/// so that a member of the list may hold several segments, "@"s and all, and a line of copies
/// of a value with "@"s folds into a few members.
///
/// A worked example, with the environment rounds' verdict (a code, "ENV=" and more after an
/// "@", and a "CLREOL" between two "@"s, are lone), A set to "1@" and B to "EOL":
///
///   line   x@ENV=A@y@ENV=A@CLR@ENV=B@@z
///   list   [0 x] [1 ENV=A] [2 y] [3 ENV=A] [4 CLR] [5 ENV=B] [6 ] [7 z]
///
/// Replace(1, A): LookAround finds "x" before the site and "y" behind it, and what each end
/// shows; Judge finds that neither "x1" nor "y" is lone; so FoldIntoOne makes one member of
/// "x1", "@" and "y" under the id of the segment before, 0, and kills 1 and 2:
///
///   list   [0 x1@y] [3 ENV=A] [4 CLR] [5 ENV=B] [6 ] [7 z]
///
/// Replace(3, A) folds the same way: "y1" and "CLR" are not lone, and 0 holds several now.
///
///   list   [0 x1@y1@CLR] [5 ENV=B] [6 ] [7 z]
///
/// Replace(5, B) makes "CLREOL" from the last segment of 0, the value and the empty segment
/// 6, and an "@" closes it: lone. LayOut parts "CLR" off the end of 0 and lays out the units
/// "x1@y1" and "CLREOL"; MergeUnits finds no two side by side that are not lone; LinkUnits
/// gives 0 the first, a new segment 8 the second, kills 6 and links 8 before 7:
///
///   list   [0 x1@y1] [8 CLREOL] [7 z]
///
/// What holds after every step, as CheckInvariants() checks:
///   - the head, segment 0, is alive and no segment stands before it;
///   - from the head, Next() walks every live segment once, and Prev() walks back the same;
///   - order keys grow along the list;
///   - every node belongs to one live segment or is free, and a segment with no node is one
///     of the line's own as it stands;
///   - each member's rope is sound (Ropes::Check): a known hash is that of its text, and only
///     a plural member holds an "@";
///   - with a verdict, no member that holds several segments holds a lone one.
class SegmentLine {
 public:
  /// The bytes a verdict on a segment sees: a text of this many bytes or more is judged by
  /// its first kLook bytes and by whether an "@" opens it, alone. A caller's verdict that looks
  /// at whether an "@" closes a text must do so only for texts shorter than this.
  /// Seven is one more than "CLREOL", the longest text whose verdict in the environment
  /// rounds depends on whether it is closed.
  static constexpr std::size_t kLook = 7;
  static_assert(kLook <= Edge::kMost);
  /// True when a segment must keep a place of its own: `head` is its first kLook bytes or
  /// all of a shorter text, `opened` and `closed` tell whether an "@" stands before and after.
  using Lone = bool (*)(std::string_view head, bool opened, bool closed);
  /// A value split at its "@"s, each part with its hash; views the value.
  struct Part {
    std::string_view text;
    std::uint64_t hash = 0;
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
  /// Joined short texts are copied into blocks of `copy_block` bytes (tests make them tiny),
  /// never fewer than kLook.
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

  /// Throws std::logic_error, saying which, when one of the invariants above does not hold.
  /// Takes a pass over the whole list: for tests and the fuzz targets' builds.
  void CheckInvariants() const;

 private:
  // A segment that a replacement reached is a node of 40 bytes; nodes of segments replaced
  // since are used again. A text that no join has touched is where it stands, with no node.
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

  // Where each of the line's own segments ends: four bytes each, and past 4 GB the entries of
  // a short list of wraps, one for each 4 GB, say where the high part steps up.
  class Ends {
   public:
    void Reserve(int count) { low_.reserve(count); }
    void Add(std::size_t end);
    std::size_t operator[](int k) const;

   private:
    std::vector<std::uint32_t> low_;
    std::vector<int> wraps_;  // the first segment at or past each 4 GB
  };

  // The steps of a replacement. What stands around the site, as it stood:
  struct Sides {
    int left, right, after;  // the segments before and behind the site, and the one after that
    bool left_plural, right_plural;
    Rope left_text, right_text;
    Edge before, behind;  // the end of the left text, the start of the right one
    bool opened, closed;  // an "@" opens what ends the left text, closes what starts the right
    bool settled;         // the left holds several, the last of kLook bytes or more: not lone
  };
  Sides LookAround(int site) const;
  // Which of the texts the replacement makes are lone.
  struct Verdicts {
    bool first = false, last = false, middle = false;  // what the value's parts begin
    bool Any() const { return first || last || middle; }
  };
  Verdicts Judge(const Sides& sides, const Value& value, bool last_apart) const;
  // Nothing lone: one member of all of it, and of the members beside it that are not lone.
  Joined FoldIntoOne(Sides& sides, const Value& value, std::vector<int>& created);
  // A text that a replacement puts together, and whether it must stand alone.
  struct Unit {
    Rope text;
    bool lone = false;
  };
  // Where LayOut put the units; each index of a unit is changed by MergeUnits into that of
  // the unit it went into.
  struct Laid {
    std::size_t first, last;  // the units that hold what was joined to the value's first and last parts
    bool rest;                // the last unit is what stays of the right member, under its id
  };
  Laid LayOut(Sides& sides, const Value& value, const Verdicts& lone);
  void MergeUnits(Laid& laid);
  Joined LinkUnits(const Sides& sides, const Laid& laid, std::vector<int>& created);

  /// True when the segment is one segment of the line, and lone where it stands.
  bool LoneMember(int id) const;
  /// True when the text put together from `texts`, opened and closed so, is lone.
  bool LoneText(std::initializer_list<std::string_view> texts, bool opened, bool closed) const;
  /// The rope of the whole value, "@"s and all.
  static Rope WholeValue(const Value& value);
  /// Gives the segments after `from` up to `to` ranks between theirs.
  void RankBetween(int from, int to);
  /// The text of the line's own segment `id`, which no replacement has reached.
  std::string_view AsItStands(int id) const;
  /// The segment's text.
  Rope TextOf(int id) const;
  /// True when the segment's text may hold "@"s.
  bool Plural(int id) const { return slots_[id] >= 0 && nodes_[slots_[id]].text.hash.IsPlural(); }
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
  Ropes ropes_;
  std::vector<Unit> units_;  // the texts of the replacement under way
  Ends ends_;
  int originals_ = 0;
  Blocks<int> slots_;    // by id: the node's number, kAsItStands or kDead
  Blocks<int> anchors_;  // by id less originals_: the anchor of a made segment
  Blocks<Node> nodes_;
  std::vector<int> free_nodes_;
  int key_generation_ = 0;
};

}  // namespace codewash
