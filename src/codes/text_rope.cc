/*
 * Joins and cuts texts without moving long ones: a rope is one run of bytes stored elsewhere or a
 * chain of pieces that name each other by index. Append derives the joined hash from the two it
 * has, then copies short texts into shared blocks or links chains; CutBack and CutFront take texts
 * apart again. Copies go to a single write position, copied_, in the last block. Joining and
 * cutting change pieces in place, so a chain must belong to one rope at a time. Readers walk a
 * rope part by part, which is why no piece may be empty or linked one way.
 */
#include "codes/text_rope.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace codewash {
namespace {

// Taken modulo the prime because MultiplyMod needs both factors below 2^61.
constexpr std::uint64_t kBase = 0x1d8e4e27c47d124fULL % kHashModulus;

// Takes any 64-bit value to its residue below the modulus. The bits from 61 up are added to the
// low 61, as 2^61 counts as 1; the sum is at most the modulus plus 7, so one subtraction is
// enough.
std::uint64_t Reduce(std::uint64_t value) {
  value = (value & kHashModulus) + (value >> 61);
  return value >= kHashModulus ? value - kHashModulus : value;
}

std::uint64_t MultiplyMod(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t low = static_cast<std::uint64_t>(product);
  const std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
#else
  // Where no 128-bit type is (32-bit hosts): the product from four of 32 bits by 32.
  constexpr std::uint64_t kHalf = 0xffffffff;
  const std::uint64_t low_low = (a & kHalf) * (b & kHalf), high_low = (a >> 32) * (b & kHalf);
  // The sum cannot overflow: even for full 32-bit halves it is at most (2^32 - 1)^2 + 2 * (2^32 -
  // 1), which is 2^64 - 1.
  const std::uint64_t cross = (low_low >> 32) + (high_low & kHalf) + (a & kHalf) * (b >> 32);
  const std::uint64_t low = cross << 32 | (low_low & kHalf);
  const std::uint64_t high = (a >> 32) * (b >> 32) + (high_low >> 32) + (cross >> 32);
#endif
  // Both below 2^61: the product is below 2^122, and 2^61 is 1 modulo the prime.
  return Reduce((low & kHashModulus) + (high << 3 | low >> 61));
}

[[noreturn]] void Unsound(const char* what) {
  throw std::logic_error(std::string("unsound rope: ") + what);
}

}  // namespace

// A polynomial in kBase, the first byte having the highest power. Starting from the hash of an
// earlier text gives the hash of both together, which lets Hashed go on from piece to piece: "ab"
// is 98 * kBase + 99, whether hashed at once or as "a" and then "b".
std::uint64_t HashOf(std::string_view text, std::uint64_t hash) {
  for (const char c : text)
    hash = Reduce(MultiplyMod(hash, kBase) + static_cast<unsigned char>(c) + 1);
  return hash;
}

// The hash of this text followed by another: `shift` is kBase to the power of the other's length,
// which moves this hash past the bytes added. If either side is unknown or plural, only those
// marks pass on and `shift` is not used. Whether the text is in pieces is not carried over, so
// callers set it with WithPieces.
RopeHash RopeHash::Joined(RopeHash more, std::uint64_t shift) const {
  const std::uint64_t marks = (bits_ | more.bits_) & (kUnknown | kPlural);
  if (marks != 0) return RopeHash(marks);
  return Known(Reduce(MultiplyMod(value(), shift) + more.value()));
}

Ropes::Ropes(std::size_t copy_block) : copy_block_(copy_block) {
  small_powers_[0] = 1;
  for (std::size_t k = 1; k < small_powers_.size(); ++k) {
    small_powers_[k] = MultiplyMod(small_powers_[k - 1], kBase);
  }
}

// Returns the rope with its hash filled in, reading the bytes only when it is not known yet. The
// new hash replaces the old marks except the one for pieces, so the text must be a single segment;
// CutFront clears the plural mark before it calls this.
Rope Ropes::Hashed(Rope rope) const {
  if (rope.hash.IsKnown()) return rope;
  std::uint64_t hash = 0;
  if (rope.size != 0) {
    for (int p = FirstPart(rope);; p = pieces_[p].next) {
      hash = HashOf(PartText(rope, p), hash);
      if (LastPart(rope, p)) break;
    }
  }
  rope.hash = RopeHash::Known(hash).WithPieces(rope.InPieces());
  return rope;
}

// Matches `start` against part after part, dropping what has matched. With parts "EN" and "V=A",
// "ENV=" leaves "V=" after the first part and nothing after the second. A text that ends before
// `start` is used up does not match.
bool Ropes::Begins(const Rope& rope, std::string_view start) const {
  if (start.empty()) return true;
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    const std::string_view text = PartText(rope, p);
    const std::size_t n = std::min(text.size(), start.size());
    if (text.substr(0, n) != start.substr(0, n)) return false;
    start.remove_prefix(n);
    if (start.empty()) return true;
    if (LastPart(rope, p)) return false;
  }
}

// Two equal texts may be cut into pieces at different places, so each keeps its own offset and
// every step compares the stretch both parts still cover. For "abc", "de" against "a", "bcde" the
// stretches are 1, 2 and 2 bytes. Different hashes settle the matter early, but equal ones do not:
// the bytes are still compared.
bool Ropes::Same(const Rope& x, const Rope& y) const {
  if (x.size != y.size) return false;
  if (x.size == 0) return true;
  // The line's own texts hold no hash until one is asked for: they are compared byte by byte.
  if (x.hash.IsKnown() && y.hash.IsKnown() && x.hash.value() != y.hash.value()) return false;
  int pa = FirstPart(x), pb = FirstPart(y);
  std::size_t oa = 0, ob = 0;
  for (;;) {
    const std::string_view ta = PartText(x, pa), tb = PartText(y, pb);
    const std::size_t n = std::min(ta.size() - oa, tb.size() - ob);
    if (ta.substr(oa, n) != tb.substr(ob, n)) return false;
    oa += n;
    ob += n;
    if (oa == ta.size()) {
      if (LastPart(x, pa)) return true;  // the sizes are equal, so both end here
      pa = pieces_[pa].next;
      oa = 0;
    }
    if (ob == tb.size()) {
      pb = pieces_[pb].next;
      ob = 0;
    }
  }
}

void Ropes::AppendTo(std::string& out, const Rope& rope) const {
  if (rope.size == 0) return;
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    out.append(PartText(rope, p));
    if (LastPart(rope, p)) return;
  }
}

// Collects the bytes up to the first "@", at most `look` of them, which must fit in Edge::kMost.
// With a look of 7, "x1@y1" gives "x1" with `at` set, and "CLREOL" gives all six bytes with
// neither flag.
Edge Ropes::FirstEdge(const Rope& rope, std::size_t look) const {
  Edge edge;
  if (rope.size == 0) return edge;
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    for (const char c : PartText(rope, p)) {
      // Tested before the length, so that a segment of exactly `look` bytes with an "@" behind it
      // reports the "@" and not `longer`.
      if (c == '@') {
        edge.at = true;
        return edge;
      }
      if (edge.size == look) {
        edge.longer = true;
        return edge;
      }
      edge.bytes[edge.size++] = c;
    }
    if (LastPart(rope, p)) break;
  }
  // A text that ends after exactly `look` bytes counts as longer too, so `longer` means "this many
  // or more".
  edge.longer = edge.size == look;
  return edge;
}

// The mirror of FirstEdge: it walks back from the end to the last "@" or until `look` bytes are
// held. The bytes are met in reverse order and turned round at the end, so that "x1@CLR" gives
// "CLR" with `at` set.
Edge Ropes::LastEdge(const Rope& rope, std::size_t look) const {
  Edge edge;
  std::array<char, Edge::kMost> backwards{};
  if (rope.size != 0) {
    int p = rope.InPieces() ? rope.place.chain.last : kWhole;
    for (bool done = false; !done && p != -1;) {
      const std::string_view text = PartText(rope, p);
      for (std::size_t k = text.size(); k-- > 0;) {
        if (text[k] == '@') {
          edge.at = true;
        } else if (edge.size == look) {
          edge.longer = true;
        } else {
          backwards[edge.size++] = text[k];
          continue;
        }
        done = true;
        break;
      }
      p = p == kWhole ? -1 : pieces_[p].prev;
    }
  }
  std::reverse_copy(backwards.begin(), backwards.begin() + edge.size, edge.bytes.begin());
  if (!edge.at && edge.size == look) edge.longer = true;
  return edge;
}

// Puts `more` behind `to`. A chain that `more` has may become part of `to`, so `more` must not be
// joined or cut as a text of its own afterwards. The hash is worked out first, while both sizes
// and hashes are still the old ones; the power is computed only when both hashes are known.
void Ropes::Append(Rope& to, const Rope& more) {
  if (more.size == 0) return;
  if (to.size == 0) {
    to = more;
    return;
  }
  // A text with "@"s in it is never hashed, nor is one put together with it.
  const bool known = to.hash.IsKnown() && more.hash.IsKnown();
  const RopeHash hash = to.hash.Joined(more.hash, known ? PowerOf(more.size) : 0);
  if (more.size <= kCopied) {
    if (more.size <= kShort) CopyLastPiece(to, more.size);
    if (AppendAsCopy(to, more, hash)) return;
  }
  AppendAsPieces(to, more, hash);
}

// A short piece chained after copies, with a short text to follow it, would cost a piece for
// each: a line of copies of a value of a few dozen bytes, a space between them, holds two
// pieces a copy. The piece's bytes are copied after the copies instead, and the piece freed.
void Ropes::CopyLastPiece(Rope& to, std::size_t more) {
  if (!to.InPieces()) return;
  const int last = to.place.chain.last;
  const Piece piece = pieces_[last];
  // Room is asked for the piece and for the text that follows, here and in the size limit below,
  // so that AppendAsCopy can then extend the same piece.
  if (piece.prev < 0 || piece.size > 2 * kCopied || copy_block_ - copied_ < piece.size + more)
    return;
  Piece& before = pieces_[piece.prev];
  if (!EndsAtCopies(before) ||
      before.size + piece.size + more > std::numeric_limits<std::uint32_t>::max())
    return;
  // The piece before ends at the write position, so the copied bytes land directly behind its own
  // and it only has to grow. The text of `to` stays the same, and so do its size and hash.
  CopyOut(Rope::Whole(piece.text(), RopeHash()));
  before.size += piece.size;
  before.next = -1;
  to.place.chain.last = piece.prev;
  FreePiece(last);
}

// Both short, or the text joined last ends where the copies do: the joined text is copied
// bytes alone, at most kCopied of them more than it had, no more than a piece would cost. A
// copy beyond a piece's size limit goes the long way.
bool Ropes::AppendAsCopy(Rope& to, const Rope& more, RopeHash hash) {
  // Extending writes only past the write position, so no byte that another text views is changed.
  const bool extend = EndsAtCopies(to) && !copy_blocks_.empty() &&
                      copy_block_ - copied_ >= more.size &&
                      (!to.InPieces() || pieces_[to.place.chain.last].size + more.size <=
                                             std::numeric_limits<std::uint32_t>::max());
  if (extend) {
    CopyOut(more);
    if (to.InPieces()) pieces_[to.place.chain.last].size += more.size;
    to.hash = hash.WithPieces(to.InPieces());
    to.size += more.size;
    return true;
  }
  if (to.size <= kShort && RoomForCopies(to.size + more.size)) {
    // Taken after RoomForCopies, which may open a new block, and before CopyOut moves the write
    // position. `to` gets its new place only once its bytes have been read from the old one.
    const char* at = copy_blocks_.back().get() + copied_;
    CopyOut(to);
    CopyOut(more);
    to.place.at = at;
    to.hash = hash;
    to.size += more.size;
    return true;
  }
  return false;
}

// A short text chained to a long one is copied as well, so that the next short one joined
// to it extends the copy instead of taking a piece.
void Ropes::AppendAsPieces(Rope& to, const Rope& more, RopeHash hash) {
  Rope moved = more;
  if (more.size <= kShort && RoomForCopies(more.size)) {
    moved.hash = moved.hash.WithPieces(false);
    moved.place.at = copy_blocks_.back().get() + copied_;
    CopyOut(more);
  }
  to = Chained(to);
  const Rope tail = Chained(moved);
  // Both texts are chains by now, so joining them takes two links, whatever their lengths.
  pieces_[to.place.chain.last].next = tail.place.chain.first;
  pieces_[tail.place.chain.first].prev = to.place.chain.last;
  to.place.chain.last = tail.place.chain.last;
  to.hash = hash.WithPieces(true);
  to.size += more.size;
}

// Drops the last `size` bytes, which must be no more than the rope holds. From pieces of 5, 3 and
// 4 bytes, cutting 6 drops the 4 and leaves 1 of the 3. The hash is not worked out anew, so this
// is for texts whose hash is not known.
void Ropes::CutBack(Rope& rope, std::size_t size) {
  rope.size -= size;
  if (rope.size == 0) {
    rope = Rope{};
    return;
  }
  if (!rope.InPieces()) return;
  int p = rope.place.chain.last;
  // A piece cut exactly to its start is dropped as well, or an empty one would end the chain. Some
  // bytes stay, so the walk stops before it runs off the front.
  while (pieces_[p].size <= size) {
    size -= pieces_[p].size;
    p = pieces_[p].prev;
  }
  pieces_[p].size -= static_cast<std::uint32_t>(size);
  pieces_[p].next = -1;
  rope.place.chain.last = p;
}

// Takes the first segment off the rope and returns it hashed; the "@" behind it goes to neither
// side. "x1@y1" returns "x1" and leaves "y1" with `rest` set. "x1@" leaves an empty rope with
// `rest` set, and "x1" leaves one with `rest` false: that is how an empty last segment differs
// from none.
Rope Ropes::CutFront(Rope& rope, bool& rest) {
  rest = false;
  Rope front = rope;
  if (rope.size == 0) return front;
  std::size_t offset = 0;
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    const std::string_view text = PartText(rope, p);
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
      offset += text.size();
      if (LastPart(rope, p)) break;
      continue;
    }
    rest = true;
    front.size = offset + at;
    // What stays keeps the marks of the whole, so it may be called plural with no "@" left in it;
    // Check allows that.
    Rope back = rope;
    back.size = rope.size - front.size - 1;
    if (p == kWhole) {
      back.place.at = rope.place.at + at + 1;
    } else {
      PartPiece(rope, p, at, front, back);
    }
    rope = back.size == 0 ? Rope{} : back;
    break;
  }
  if (!rest) rope = Rope{};
  if (front.size == 0) return Rope{};
  front.hash = front.hash.Single();
  return Hashed(front);
}

// The piece is parted at its "@": the front keeps its beginning, a new piece holds the rest.
void Ropes::PartPiece(const Rope& rope, int p, std::size_t at, Rope& front, Rope& back) {
  Piece& piece = pieces_[p];
  // Built before the piece is shortened, as it needs the old size and link. For "x1@y1" with the
  // "@" at 2, the piece keeps 2 bytes and this one starts at byte 3 with 2.
  const Piece after{piece.data + at + 1, static_cast<std::uint32_t>(piece.size - at - 1),
                    piece.next, -1};
  piece.size = static_cast<std::uint32_t>(at);
  piece.next = -1;
  front.place.chain.last = p;
  // No piece of a text is empty: the readers step from piece to piece by sizes.
  if (at == 0 && piece.prev >= 0) {
    front.place.chain.last = piece.prev;
    pieces_[piece.prev].next = -1;
  }
  // The "@" was the piece's last byte and more pieces follow: the rest begins with the next one,
  // and no new piece is needed.
  if (after.size == 0 && after.next >= 0) {
    back.place.chain.first = after.next;
    pieces_[after.next].prev = -1;
    return;
  }
  const int id = NewPiece(after);
  if (after.next >= 0) pieces_[after.next].prev = id;
  back.place.chain.first = id;
  // When the parted piece was the chain's last, the end of the rest is the new piece, since the
  // old one now belongs to the front.
  if (p == rope.place.chain.last) back.place.chain.last = id;
}

// A copy of a short text that does not depend on where the text came from. The text must hold no
// "@", as it is hashed at once, and must fit in one block, since a copy never spans two.
Rope Ropes::Copied(std::string_view text) {
  Rope copy = Rope::Whole(text, RopeHash::Known(HashOf(text)));
  if (text.empty()) return copy;
  RoomForCopies(text.size());
  copy.place.at = copy_blocks_.back().get() + copied_;
  CopyOut(Rope::Whole(text, RopeHash()));
  return copy;
}

// The chain is tested before AppendTo reads along it, as a broken one could lead that walk astray.
void Ropes::Check(const Rope& rope) const {
  if (rope.size == 0 && rope.InPieces()) Unsound("an empty text in pieces");
  std::string text;
  if (rope.InPieces()) {
    const Rope::Chain chain = rope.place.chain;
    const auto known = [&](int p) { return p >= 0 && p < pieces_.size(); };
    if (!known(chain.first) || !known(chain.last)) Unsound("a chain out of the pieces");
    if (pieces_[chain.first].prev != -1) Unsound("a piece before the first");
    if (pieces_[chain.last].next != -1) Unsound("a piece after the last");
    std::size_t size = 0;
    int count = 0;
    for (int p = chain.first;; p = pieces_[p].next) {
      // More steps than there are pieces means the chain runs in a circle.
      if (!known(p) || ++count > pieces_.size()) Unsound("a broken chain");
      if (pieces_[p].size == 0) Unsound("an empty piece");
      if (p != chain.first && pieces_[pieces_[p].prev].next != p) Unsound("a one-way link");
      size += pieces_[p].size;
      if (p == chain.last) break;
    }
    if (size != rope.size) Unsound("pieces that do not add up to its size");
  }
  AppendTo(text, rope);
  if (rope.hash.IsPlural() && rope.hash.IsKnown()) Unsound("a plural text hashed");
  if (rope.hash.IsKnown() && rope.hash.value() != HashOf(text)) Unsound("a wrong hash");
  if (!rope.hash.IsPlural() && text.find('@') != std::string::npos) Unsound("a single text with an @");
}

// Gives a text in one run the form of a chain, which linking needs; the bytes stay where they are.
// A piece's size has 32 bits, so a text of 5 GB (5 * 2^30 bytes) becomes pieces of 4294967295 and
// 1073741825 bytes. The text must not be empty, or the chain would have no ends.
Rope Ropes::Chained(const Rope& rope) {
  if (rope.InPieces()) return rope;
  Rope made = rope;
  made.hash = made.hash.WithPieces(true);
  made.place.chain = {-1, -1};
  constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t from = 0; from < rope.size; from += kLongest) {
    const std::size_t size = std::min(kLongest, rope.size - from);
    const int id = NewPiece(
        {rope.place.at + from, static_cast<std::uint32_t>(size), -1, made.place.chain.last});
    if (made.place.chain.last >= 0) pieces_[made.place.chain.last].next = id;
    if (made.place.chain.first < 0) made.place.chain.first = id;
    made.place.chain.last = id;
  }
  return made;
}

bool Ropes::EndsAtCopies(const Rope& rope) const {
  if (rope.InPieces()) return EndsAtCopies(pieces_[rope.place.chain.last]);
  return EndsAtCopies(rope.place.at + rope.size);
}

bool Ropes::EndsAtCopies(const Piece& piece) const { return EndsAtCopies(piece.data + piece.size); }

bool Ropes::EndsAtCopies(const char* end) const {
  // At the start of a fresh block the address proves nothing: a text in other memory may happen to
  // end just where the block begins.
  return !copy_blocks_.empty() && copied_ != 0 && end == copy_blocks_.back().get() + copied_;
}

// Freed pieces form a list through their `next`, and the last one freed is used first.
int Ropes::NewPiece(const Piece& piece) {
  if (free_pieces_ < 0) {
    pieces_.push_back(piece);
    return pieces_.size() - 1;
  }
  const int id = free_pieces_;
  free_pieces_ = pieces_[id].next;
  pieces_[id] = piece;
  return id;
}

void Ropes::FreePiece(int id) {
  pieces_[id] = Piece{nullptr, 0, free_pieces_, -1};
  free_pieces_ = id;
}

// Writes the rope's bytes at the write position and moves it on. The caller must have made sure
// that the last block has room.
void Ropes::CopyOut(const Rope& rope) {
  if (rope.size == 0) return;
  char* to = copy_blocks_.back().get() + copied_;
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    const std::string_view text = PartText(rope, p);
    text.copy(to, text.size());
    to += text.size();
    if (LastPart(rope, p)) break;
  }
  copied_ += rope.size;
}

// After true, `size` bytes fit at the write position of the last block; only a text larger than a
// whole block gets false. A new block leaves the end of the old one unused, and old blocks are
// kept because ropes still point into them.
bool Ropes::RoomForCopies(std::size_t size) {
  if (size > copy_block_) return false;
  if (copy_blocks_.empty() || copy_block_ - copied_ < size) {
    copy_blocks_.push_back(std::make_unique_for_overwrite<char[]>(copy_block_));
    copied_ = 0;
  }
  return true;
}

// kBase to the power of `size`, from the table when it is short, otherwise by repeated squaring,
// in as many rounds as the size has bits: 13 is 8 + 4 + 1, so three of four squares are multiplied
// in.
std::uint64_t Ropes::PowerOf(std::size_t size) const {
  if (size < small_powers_.size()) return small_powers_[size];
  std::uint64_t power = 1, square = kBase;
  for (std::size_t n = size; n != 0; n >>= 1) {
    if ((n & 1) != 0) power = MultiplyMod(power, square);
    square = MultiplyMod(square, square);
  }
  return power;
}

}  // namespace codewash
