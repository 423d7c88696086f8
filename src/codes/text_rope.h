#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codes/blocks.h"

namespace codewash {

/// Hashes are polynomial modulo this prime, so that the hash of two texts joined takes
/// constant time; every hash is below it.
inline constexpr std::uint64_t kHashModulus = (std::uint64_t{1} << 61) - 1;

/// The hash of `text`, or of a text whose hash is `hash` with `text` after it.
std::uint64_t HashOf(std::string_view text, std::uint64_t hash = 0);

/// A rope's hash and what the rope knows of its text, in one word so that a segment's node
/// stays small: the hash below 2^61, and above it three marks. In pieces: the text is a chain
/// of pieces, not one run of bytes. Unknown: the hash is not worked out yet. Plural: the text
/// may hold "@"s; such a text is never hashed.
class RopeHash {
 public:
  /// The hash of the empty text.
  constexpr RopeHash() = default;
  static constexpr RopeHash Known(std::uint64_t hash) { return RopeHash(hash); }
  static constexpr RopeHash Unknown() { return RopeHash(kUnknown); }
  static constexpr RopeHash Plural() { return RopeHash(kUnknown | kPlural); }

  /// The one test of a rope's form: a chain of pieces, or one run of bytes.
  constexpr bool InPieces() const { return (bits_ & kInPieces) != 0; }
  constexpr bool IsKnown() const { return (bits_ & kUnknown) == 0; }
  constexpr bool IsPlural() const { return (bits_ & kPlural) != 0; }
  /// The hash of a known one.
  constexpr std::uint64_t value() const { return bits_ & ~kMarks; }

  /// The same, in pieces or not.
  constexpr RopeHash WithPieces(bool in_pieces) const {
    return RopeHash((bits_ & ~kInPieces) | (in_pieces ? kInPieces : 0));
  }
  /// The same, no longer plural: still unknown.
  constexpr RopeHash Single() const { return RopeHash(bits_ & ~kPlural); }
  /// The hash of this text with a text after it whose hash is `more`, where `shift` is the
  /// base to the power of the later text's size; unknown or plural when either is. Not in
  /// pieces.
  RopeHash Joined(RopeHash more, std::uint64_t shift) const;

 private:
  static constexpr std::uint64_t kInPieces = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kUnknown = std::uint64_t{1} << 62;
  static constexpr std::uint64_t kPlural = std::uint64_t{1} << 61;
  static constexpr std::uint64_t kMarks = kInPieces | kUnknown | kPlural;
  static_assert(kHashModulus < kPlural, "the marks stand above every hash");
  constexpr explicit RopeHash(std::uint64_t bits) : bits_(bits) {}
  std::uint64_t bits_ = 0;
};

/// A text as a rope views it: one run of bytes, or a chain of pieces in a `Ropes`. A rope is a
/// value; joining or cutting one changes the pieces it shares with its copies, so the copies
/// are stale after it.
struct Rope {
  struct Chain {
    int first, last;  // pieces
  };
  RopeHash hash;
  std::size_t size = 0;
  union {
    const char* at;  // not in pieces
    Chain chain;     // in pieces
  } place{nullptr};

  /// The text in one run of bytes, viewed where it is.
  static Rope Whole(std::string_view text, RopeHash hash) {
    Rope made;
    if (text.empty()) return made;
    made.size = text.size();
    made.hash = hash;
    made.place.at = text.data();
    return made;
  }
  bool InPieces() const { return hash.InPieces(); }
};

/// Up to a number of bytes at one end of a text, as far as its first or last "@".
struct Edge {
  static constexpr std::size_t kMost = 16;
  std::array<char, kMost> bytes{};
  std::size_t size = 0;
  bool at = false;      // an "@" ends them
  bool longer = false;  // as many bytes as were looked for, and no "@" among them
  std::string_view text() const { return {bytes.data(), size}; }
};

/// The pieces that ropes are chained from, and the blocks where short texts that joins put
/// together are copied side by side, so that a joined text is one run of bytes instead of a
/// piece for each text in it. Neither ever moves. A piece is 24 bytes; no piece of a text is
/// empty, and a piece no text holds any longer is used again.
class Ropes {
 public:
  /// Short texts are copied into blocks of `copy_block` bytes (tests make them tiny).
  explicit Ropes(std::size_t copy_block);
  Ropes(const Ropes&) = delete;
  Ropes& operator=(const Ropes&) = delete;

  /// The rope with its hash worked out, if it has none; a plural one is single after it.
  Rope Hashed(Rope rope) const;
  /// True when the rope's text begins with `start`.
  bool Begins(const Rope& rope, std::string_view start) const;
  /// True when the two ropes hold the same text.
  bool Same(const Rope& a, const Rope& b) const;
  /// Appends the rope's text to `out`.
  void AppendTo(std::string& out, const Rope& rope) const;
  /// Up to `look` bytes (at most Edge::kMost) at the start of the text, or at its end.
  Edge FirstEdge(const Rope& rope, std::size_t look) const;
  Edge LastEdge(const Rope& rope, std::size_t look) const;

  /// Joins `more` after the text of `to`, which takes the joined text; `more` is used up.
  void Append(Rope& to, const Rope& more);
  /// Takes the last `size` bytes off the rope; its hash is stale unless it was unknown.
  void CutBack(Rope& rope, std::size_t size);
  /// Takes the text up to the rope's first "@" and that "@" off the rope and returns the text,
  /// hashed; `rest` tells whether an "@" was there, else the rope is all taken.
  Rope CutFront(Rope& rope, bool& rest);
  /// A copy of a text no longer than a copy block, hashed.
  Rope Copied(std::string_view text);

  /// How many pieces have been made, in use or free to be used again.
  int Pieces() const { return pieces_.size(); }

  /// Throws std::logic_error when the rope is not sound: its pieces chained both ways and
  /// none empty, their sizes its size, a known hash that of its text, a plural text never
  /// hashed, and a single text with no "@".
  void Check(const Rope& rope) const;

 private:
  // A place in a rope's text: a piece, or kWhole for the text of a rope not in pieces.
  static constexpr int kWhole = -2;
  struct Piece {
    const char* data = nullptr;
    std::uint32_t size = 0;    // a longer text takes several pieces
    int next = -1, prev = -1;  // chained both ways: a text is parted at either end
    std::string_view text() const { return {data, size}; }
  };
  int FirstPart(const Rope& rope) const { return rope.InPieces() ? rope.place.chain.first : kWhole; }
  bool LastPart(const Rope& rope, int part) const {
    return part == kWhole || part == rope.place.chain.last;
  }
  std::string_view PartText(const Rope& rope, int part) const {
    return part == kWhole ? std::string_view(rope.place.at, rope.size) : pieces_[part].text();
  }

  /// The two ways of joining: as copied bytes, when they fit (false when not), or by
  /// chaining the pieces.
  bool AppendAsCopy(Rope& to, const Rope& more, RopeHash hash);
  void AppendAsPieces(Rope& to, const Rope& more, RopeHash hash);
  /// Parts piece `p` of `rope` at its byte `at`, an "@", between `front` and `back`.
  void PartPiece(const Rope& rope, int p, std::size_t at, Rope& front, Rope& back);
  /// The rope with its text in pieces.
  Rope Chained(const Rope& rope);
  /// Copies the rope's last piece after the copies that the piece before it ends at, when
  /// it is short and there is room for it and `more` bytes after it.
  void CopyLastPiece(Rope& to, std::size_t more);
  /// Where the rope's text, a piece or bytes end, when that is the end of the bytes copied so
  /// far.
  bool EndsAtCopies(const Rope& rope) const;
  bool EndsAtCopies(const Piece& piece) const;
  bool EndsAtCopies(const char* end) const;
  /// A piece kept in a free place; freed pieces are chained through `next`.
  int NewPiece(const Piece& piece);
  void FreePiece(int id);
  /// Copies the rope's text after the bytes copied so far, which must have room for it.
  void CopyOut(const Rope& rope);
  /// Makes room for `size` more bytes after the bytes copied so far, moving to a new block if
  /// need be; false when the bytes copied so far end where they did.
  bool RoomForCopies(std::size_t size);
  /// The hash's base to the power `size`, which a text of that size shifts a hash by.
  std::uint64_t PowerOf(std::size_t size) const;

  Blocks<Piece> pieces_;
  int free_pieces_ = -1;
  static constexpr std::size_t kShort = 12;  // texts up to this size are copied when joined
  // Texts up to this size, a piece's on a 64-bit host, are copied after copies the text
  // joined to ends at; a last piece up to twice it is copied once a short text follows it.
  static constexpr std::size_t kCopied = 24;
  std::size_t copy_block_;
  std::vector<std::unique_ptr<char[]>> copy_blocks_;
  std::size_t copied_ = 0;  // bytes used in the last block
  std::array<std::uint64_t, 64> small_powers_{};
};

}  // namespace codewash
