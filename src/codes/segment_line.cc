#include "codes/segment_line.h"

#include <algorithm>
#include <limits>
#include <new>

namespace codewash {
namespace {

// Polynomial hashing modulo the prime 2^61 - 1, so that joined texts hash in constant time.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1d8e4e27c47d124fULL % kModulus;

std::uint64_t Reduce(std::uint64_t value) {
  value = (value & kModulus) + (value >> 61);
  return value >= kModulus ? value - kModulus : value;
}

std::uint64_t MultiplyMod(std::uint64_t a, std::uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return Reduce(static_cast<std::uint64_t>(product & kModulus) +
                static_cast<std::uint64_t>(product >> 61));
}

// The hash of `text`, or of a text that `hash` is the hash of with `text` after it.
std::uint64_t HashOf(std::string_view text, std::uint64_t hash = 0) {
  for (const char c : text)
    hash = Reduce(MultiplyMod(hash, kBase) + static_cast<unsigned char>(c) + 1);
  return hash;
}

void HashBytes(std::string_view text, std::uint64_t& hash, std::uint64_t& power) {
  hash = HashOf(text);
  power = 1;
  std::uint64_t square = kBase;
  for (std::size_t n = text.size(); n != 0; n >>= 1) {
    if ((n & 1) != 0) power = MultiplyMod(power, square);
    square = MultiplyMod(square, square);
  }
}

}  // namespace

SegmentLine::SegmentLine(std::string_view line, Lone lone, std::size_t copy_block)
    : line_(line), lone_(lone), copy_block_(copy_block) {
  small_powers_[0] = 1;
  for (std::size_t k = 1; k < small_powers_.size(); ++k) {
    small_powers_[k] = MultiplyMod(small_powers_[k - 1], kBase);
  }
  // Ids are ints: a line with more segments than they count is as much as memory can hold.
  const std::size_t ats = std::count(line.begin(), line.end(), '@');
  if (ats >= std::numeric_limits<int>::max()) throw std::bad_alloc();
  originals_ = static_cast<int>(ats) + 1;
  ends_.reserve(originals_);
  for (std::size_t from = 0;;) {
    const std::size_t at = line.find('@', from);
    const std::size_t end = at == std::string_view::npos ? line.size() : at;
    while (wraps_.size() < end >> 32) wraps_.push_back(static_cast<int>(ends_.size()));
    ends_.push_back(static_cast<std::uint32_t>(end));
    slots_.push_back(kAsItStands);
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
}

SegmentLine::Value SegmentLine::Split(std::string_view value) {
  Value parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = value.find('@', from);
    Part part;
    part.text = value.substr(from, at == std::string_view::npos ? at : at - from);
    HashBytes(part.text, part.hash, part.power);
    parts.push_back(part);
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

bool SegmentLine::OpensWith(int id, std::string_view start) const {
  if (Prev(id) < 0) return false;
  const Rope text = TextOf(id);
  return text.size >= start.size() && Begins(text, start);
}

bool SegmentLine::OpensExactly(int id, std::string_view text) const {
  return TextOf(id).size == text.size() && OpensWith(id, text);
}

std::uint64_t SegmentLine::Hash(int id) const { return TextOf(id, true).hash & ~kFlags; }

bool SegmentLine::SameText(int a, int b) const {
  const Rope x = TextOf(a), y = TextOf(b);
  if (x.size != y.size) return false;
  if (x.size == 0 || a == b) return true;
  // The line's own texts hold no hash until one is asked for: they are compared byte by byte.
  if (((x.hash | y.hash) & kUnhashed) == 0 && ((x.hash ^ y.hash) & ~kFlags) != 0) return false;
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

std::string SegmentLine::Text(int id) const {
  std::string text;
  const Rope rope = TextOf(id);
  if (rope.size == 0) return text;
  text.reserve(rope.size);
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    text.append(PartText(rope, p));
    if (LastPart(rope, p)) return text;
  }
}

bool SegmentLine::EndsWithExactly(int id, std::string_view text) const {
  const Rope rope = TextOf(id);
  if (!(rope.hash & kPlural)) return OpensExactly(id, text);
  const Edge last = LastEdge(rope);
  return !last.longer && (last.at || Prev(id) >= 0) && last.text() == text;
}

SegmentLine::Joined SegmentLine::Replace(int site, const Value& value, std::vector<int>& created,
                                         bool last_apart) {
  const int left = Prev(site);
  const int right = Next(site);
  const int after = Next(right);
  const bool left_plural = Plural(left), right_plural = Plural(right);
  // Hashed only where the joined text is one segment: most are put together with others.
  Rope left_text = TextOf(left), right_text = TextOf(right);
  const std::size_t last = value.size() - 1;

  // Which of the texts the replacement makes are lone. The segment that ends the left text
  // is what its own bytes begin with, or what follows its last "@"; one of kLook bytes or
  // more there was not lone, and joining more after it does not change that.
  const Edge before = left_plural ? LastEdge(left_text) : FirstEdge(left_text);
  const Edge behind = FirstEdge(right_text);
  const bool opened = before.at || Prev(left) >= 0;
  const bool closed = behind.at || after >= 0;
  const bool settled = left_plural && before.longer;
  // Only a short text can turn lone when more is joined to it: a longer one stays apart only
  // if it is lone.
  const std::size_t last_size = value[last].text.size() + behind.size +
                                (last == 0 ? before.size + (before.longer ? kLook : 0) : 0);
  const bool apart = last_apart && !behind.longer && last_size < kLook;
  bool lone_first = false, lone_last = false, lone_middle = false;
  if (last == 0) {
    lone_first = apart || (!settled &&
                           LoneText({before.text(), value[0].text, behind.text()}, opened, closed));
  } else {
    lone_first = !settled && LoneText({before.text(), value[0].text}, opened, true);
    lone_last = apart || LoneText({value[last].text, behind.text()}, true, closed);
    for (std::size_t k = 1; k < last && !lone_middle; ++k) {
      lone_middle = LoneText({value[k].text}, true, true);
    }
  }

  Kill(site);
  if (!lone_first && !lone_last && !lone_middle) {
    // Nothing lone: the left text, the value and the right text become one, and so do the
    // segments beside them that are not lone either, so that a line of copies folds into one.
    const bool with_next = after >= 0 && !LoneMember(after);
    const bool with_prev = Prev(left) >= 0 && !LoneMember(Prev(left));
    if (last == 0 && !left_plural && !right_plural && !with_next && !with_prev) {
      left_text = Hashed(left_text);
      right_text = Hashed(right_text);
    }
    Append(left_text, WholeValue(value));
    Append(left_text, right_text);
    Kill(right);
    int first = left, next = after;
    if (with_next) {
      Append(left_text, kAtRope);
      Append(left_text, TextOf(next));
      const int beyond = Next(next);
      Kill(next);
      next = beyond;
    }
    if (with_prev) {
      first = Prev(left);
      Rope text = TextOf(first);
      Append(text, kAtRope);
      Append(text, left_text);
      left_text = text;
      Kill(left);
    }
    Reach(first).text = left_text;
    Link(first, next);
    created.push_back(first);
    return {first, first};
  }

  // Otherwise the texts in order, each lone one alone; what ends the left text and begins
  // the right one is parted from the rest when it turns lone. The first takes the left
  // segment's place and id: a new node for each join would leave the old one behind, and a
  // hostile line joins millions of times.
  Node& node = Reach(left);  // blocks never move: the reference holds while nodes are added
  if (!left_plural) left_text = Hashed(left_text);
  if (!right_plural) right_text = Hashed(right_text);
  units_.clear();
  Rope joined = left_text;
  if (lone_first && left_plural) {
    if (before.at) {
      CutBack(left_text, before.size + 1);
      units_.push_back({left_text, false});
      joined = Copied(before.text());
    } else {
      joined = Hashed(left_text);
    }
  }
  bool rest = false;
  const auto right_part = [&](bool lone) {
    return lone && right_plural ? CutFront(right_text, rest) : right_text;
  };
  Append(joined, MakeRope(value[0].text, value[0].hash));
  if (last == 0) {
    Append(joined, right_part(lone_first));
    units_.push_back({joined, lone_first});
  } else {
    units_.push_back({joined, lone_first});
    for (std::size_t k = 1; k < last; ++k) {
      units_.push_back({MakeRope(value[k].text, value[k].hash), false});
      units_.back().lone = lone_middle && LoneText({value[k].text}, true, true);
    }
    Rope end = MakeRope(value[last].text, value[last].hash);
    Append(end, right_part(lone_last));
    units_.push_back({end, lone_last});
  }
  if (rest) units_.push_back({right_text, false});
  // The units that hold what was joined to the value's first part and to its last.
  const std::size_t first_unit = units_.size() - (rest ? 1 : 0) - last - 1;
  const std::size_t last_unit = units_.size() - (rest ? 2 : 1);
  std::size_t first_kept = 0, last_kept = 0;

  // Texts side by side that are not lone are one segment, with the "@" between them.
  std::size_t count = 0;
  for (std::size_t k = 0; k < units_.size(); ++k) {
    Unit& unit = units_[k];
    if (count > 0 && !unit.lone && !units_[count - 1].lone && !(rest && k + 1 == units_.size())) {
      Append(units_[count - 1].text, kAtRope);
      Append(units_[count - 1].text, unit.text);
    } else {
      units_[count++] = unit;
    }
    if (k == first_unit) first_kept = count - 1;
    if (k == last_unit) last_kept = count - 1;
  }
  units_.resize(count);

  node.text = units_[0].text;
  created.push_back(left);
  Joined joined_ids{left, left};
  int previous = left;
  const std::size_t made = rest ? count - 1 : count;
  for (std::size_t k = 1; k < made; ++k) {
    const int id = AddNode(units_[k].text, {Key(left).anchor, 0});
    Link(previous, id);
    created.push_back(id);
    if (k == first_kept) joined_ids.first = id;
    if (k == last_kept) joined_ids.last = id;
    previous = id;
  }
  int high = after;
  if (rest) {
    Reach(right).text = units_.back().text;
    high = right;
  } else {
    Kill(right);
  }
  Link(previous, high);
  if (previous != left) RankBetween(left, high);
  return joined_ids;
}

// The parts after the first take ranks between the joined segment's and the next one's.
// Past the last rank of the anchor they take a fixed step: replacements that follow one
// another there would otherwise use up a third of the room each.
void SegmentLine::RankBetween(int from, int to) {
  const Order low = Key(from);
  const Order high = to >= 0 ? Key(to) : Order{-1, 0};
  std::uint64_t count = 1;
  for (int id = Next(from); id != to; id = Next(id)) ++count;
  const bool inside = high.anchor == low.anchor;
  const std::uint64_t room =
      (inside ? high.rank : std::numeric_limits<std::uint64_t>::max()) - low.rank;
  const std::uint64_t step = inside ? room / count : std::min(room / count, kStep);
  if (step == 0) {
    RankAnew(low.anchor, from);
    return;
  }
  std::uint64_t rank = low.rank;
  for (int id = Next(from); id != to; id = Next(id)) nodes_[slots_[id]].rank = rank += step;
}

std::string SegmentLine::Join() const {
  std::size_t size = 0;
  for (int id = Head(); id >= 0; id = Next(id)) size += TextOf(id).size + (id != Head());
  std::string line;
  line.reserve(size);
  for (int id = Head(); id >= 0; id = Next(id)) {
    if (id != Head()) line += '@';
    const Rope text = TextOf(id);
    if (text.size == 0) continue;
    for (int p = FirstPart(text);; p = pieces_[p].next) {
      line.append(PartText(text, p));
      if (LastPart(text, p)) break;
    }
  }
  return line;
}

std::size_t SegmentLine::Size() const {
  std::size_t size = 0;
  for (int id = Head(); id >= 0; id = Next(id)) size += TextOf(id).size + (id != Head());
  return size;
}

SegmentLine::Rope SegmentLine::MakeRope(std::string_view text, std::uint64_t hash) {
  Rope made;
  if (text.empty()) return made;
  made.size = text.size();
  made.hash = hash;
  made.place.at = text.data();
  return made;
}

SegmentLine::Rope SegmentLine::Chained(const Rope& rope) {
  if (rope.hash & kChained) return rope;
  Rope made = rope;
  made.hash |= kChained;
  made.place.chain = {-1, -1};
  constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t from = 0; from < rope.size; from += kLongest) {
    const std::size_t size = std::min(kLongest, rope.size - from);
    const int id = pieces_.size();
    pieces_.push_back(
        {rope.place.at + from, static_cast<std::uint32_t>(size), -1, made.place.chain.last});
    if (made.place.chain.last >= 0) pieces_[made.place.chain.last].next = id;
    if (made.place.chain.first < 0) made.place.chain.first = id;
    made.place.chain.last = id;
  }
  return made;
}

bool SegmentLine::Begins(const Rope& rope, std::string_view start) const {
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

void SegmentLine::Append(Rope& to, const Rope& more) {
  if (more.size == 0) return;
  if (to.size == 0) {
    to = more;
    return;
  }
  // A text with "@"s in it is never hashed, nor is one put together with it.
  const std::uint64_t flags = (to.hash | more.hash) & (kUnhashed | kPlural);
  const std::uint64_t hash =
      flags != 0
          ? flags
          : Reduce(MultiplyMod(to.hash & ~kFlags, PowerOf(more.size)) + (more.hash & ~kFlags));
  if (more.size <= kShort) {
    // Both short, or the text joined last ends where the copies do: the joined text is copied
    // bytes alone, at most kShort of them more than it had. A copy beyond a piece's size limit
    // goes the long way.
    const bool extend = EndsAtCopies(to) && !copy_blocks_.empty() &&
                        copy_block_ - copied_ >= more.size &&
                        (!(to.hash & kChained) || pieces_[to.place.chain.last].size + more.size <=
                                                      std::numeric_limits<std::uint32_t>::max());
    if (extend) {
      CopyOut(more);
      if (to.hash & kChained) pieces_[to.place.chain.last].size += more.size;
      to.hash = hash | (to.hash & kChained);
      to.size += more.size;
      return;
    }
    if (to.size <= kShort && RoomForCopies(to.size + more.size)) {
      const char* at = copy_blocks_.back().get() + copied_;
      CopyOut(to);
      CopyOut(more);
      to.place.at = at;
      to.hash = hash;
      to.size += more.size;
      return;
    }
  }
  // A short text chained to a long one is copied as well, so that the next short one joined
  // to it extends the copy instead of taking a piece.
  Rope moved = more;
  if (more.size <= kShort && RoomForCopies(more.size)) {
    moved.hash &= ~kChained;
    moved.place.at = copy_blocks_.back().get() + copied_;
    CopyOut(more);
  }
  to = Chained(to);
  const Rope tail = Chained(moved);
  pieces_[to.place.chain.last].next = tail.place.chain.first;
  pieces_[tail.place.chain.first].prev = to.place.chain.last;
  to.place.chain.last = tail.place.chain.last;
  to.hash = hash | kChained;
  to.size += more.size;
}

bool SegmentLine::EndsAtCopies(const Rope& rope) const {
  if (copy_blocks_.empty() || copied_ == 0) return false;
  const char* end = copy_blocks_.back().get() + copied_;
  if (rope.hash & kChained) {
    const Piece& last = pieces_[rope.place.chain.last];
    return last.data + last.size == end;
  }
  return rope.place.at + rope.size == end;
}

void SegmentLine::CopyOut(const Rope& rope) {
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

bool SegmentLine::RoomForCopies(std::size_t size) {
  if (size > copy_block_) return false;
  if (copy_blocks_.empty() || copy_block_ - copied_ < size) {
    copy_blocks_.push_back(std::make_unique_for_overwrite<char[]>(copy_block_));
    copied_ = 0;
  }
  return true;
}

std::uint64_t SegmentLine::PowerOf(std::size_t size) const {
  if (size < small_powers_.size()) return small_powers_[size];
  std::uint64_t power = 1, square = kBase;
  for (std::size_t n = size; n != 0; n >>= 1) {
    if ((n & 1) != 0) power = MultiplyMod(power, square);
    square = MultiplyMod(square, square);
  }
  return power;
}

std::string_view SegmentLine::AsItStands(int id) const {
  const auto end = [&](int k) -> std::size_t {
    if (wraps_.empty()) return ends_[k];
    const std::size_t high = std::upper_bound(wraps_.begin(), wraps_.end(), k) - wraps_.begin();
    return high << 32 | ends_[k];
  };
  const std::size_t begin = id == 0 ? 0 : end(id - 1) + 1;
  return line_.substr(begin, end(id) - begin);
}

SegmentLine::Rope SegmentLine::TextOf(int id, bool hashed) const {
  Rope rope;
  if (slots_[id] >= 0) {
    rope = nodes_[slots_[id]].text;
  } else {
    const std::string_view text = AsItStands(id);
    rope.hash = kUnhashed;
    rope.size = text.size();
    rope.place.at = text.data();
  }
  if (hashed && (rope.hash & kUnhashed) != 0) rope = Hashed(rope);
  return rope;
}

SegmentLine::Rope SegmentLine::Hashed(Rope rope) const {
  if (!(rope.hash & kUnhashed)) return rope;
  std::uint64_t hash = 0;
  if (rope.size != 0) {
    for (int p = FirstPart(rope);; p = pieces_[p].next) {
      hash = HashOf(PartText(rope, p), hash);
      if (LastPart(rope, p)) break;
    }
  }
  rope.hash = hash | (rope.hash & kChained);
  return rope;
}

SegmentLine::Rope SegmentLine::Copied(std::string_view text) {
  Rope copy = MakeRope(text, HashOf(text));
  if (text.empty()) return copy;
  RoomForCopies(text.size());
  copy.place.at = copy_blocks_.back().get() + copied_;
  CopyOut(MakeRope(text, 0));
  return copy;
}

SegmentLine::Edge SegmentLine::FirstEdge(const Rope& rope) const {
  Edge edge;
  if (rope.size == 0) return edge;
  for (int p = FirstPart(rope);; p = pieces_[p].next) {
    for (const char c : PartText(rope, p)) {
      if (c == '@') {
        edge.at = true;
        return edge;
      }
      if (edge.size == kLook) {
        edge.longer = true;
        return edge;
      }
      edge.bytes[edge.size++] = c;
    }
    if (LastPart(rope, p)) break;
  }
  edge.longer = edge.size == kLook;
  return edge;
}

SegmentLine::Edge SegmentLine::LastEdge(const Rope& rope) const {
  Edge edge;
  std::array<char, kLook> backwards{};
  if (rope.size != 0) {
    int p = rope.hash & kChained ? rope.place.chain.last : kWhole;
    for (bool done = false; !done && p != -1;) {
      const std::string_view text = PartText(rope, p);
      for (std::size_t k = text.size(); k-- > 0;) {
        if (text[k] == '@') {
          edge.at = true;
        } else if (edge.size == kLook) {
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
  if (!edge.at && edge.size == kLook) edge.longer = true;
  return edge;
}

void SegmentLine::CutBack(Rope& rope, std::size_t size) {
  rope.size -= size;
  if (rope.size == 0) {
    rope = Rope{};
    return;
  }
  if (!(rope.hash & kChained)) return;
  int p = rope.place.chain.last;
  while (pieces_[p].size <= size) {
    size -= pieces_[p].size;
    p = pieces_[p].prev;
  }
  pieces_[p].size -= static_cast<std::uint32_t>(size);
  pieces_[p].next = -1;
  rope.place.chain.last = p;
}

SegmentLine::Rope SegmentLine::CutFront(Rope& rope, bool& rest) {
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
    Rope back = rope;
    back.size = rope.size - front.size - 1;
    if (p == kWhole) {
      back.place.at = rope.place.at + at + 1;
    } else {
      // The piece is parted: the front keeps its beginning, a new piece holds the rest.
      Piece& piece = pieces_[p];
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
      if (after.size == 0 && after.next >= 0) {
        back.place.chain.first = after.next;
        pieces_[after.next].prev = -1;
      } else {
        const int id = pieces_.size();
        pieces_.push_back(after);
        if (after.next >= 0) pieces_[after.next].prev = id;
        back.place.chain.first = id;
        if (p == rope.place.chain.last) back.place.chain.last = id;
      }
    }
    rope = back.size == 0 ? Rope{} : back;
    break;
  }
  if (!rest) rope = Rope{};
  if (front.size == 0) return Rope{};
  front.hash &= ~kPlural;
  return Hashed(front);
}

bool SegmentLine::LoneMember(int id) const {
  if (Plural(id)) return false;
  return LoneText({FirstEdge(TextOf(id)).text()}, Prev(id) >= 0, Next(id) >= 0);
}

bool SegmentLine::LoneText(std::initializer_list<std::string_view> texts, bool opened,
                           bool closed) const {
  if (lone_ == nullptr) return true;
  std::array<char, kLook> head{};
  std::size_t size = 0;
  for (const std::string_view text : texts) {
    const std::size_t n = std::min(text.size(), kLook - size);
    text.copy(head.data() + size, n);
    size += n;
  }
  return lone_({head.data(), size}, opened, closed);
}

SegmentLine::Rope SegmentLine::WholeValue(const Value& value) const {
  if (value.size() == 1) return MakeRope(value[0].text, value[0].hash);
  const char* begin = value.front().text.data();
  const std::string_view end = value.back().text;
  return {kPlural | kUnhashed, static_cast<std::size_t>(end.data() + end.size() - begin), {begin}};
}

SegmentLine::Node& SegmentLine::Reach(int id) {
  if (slots_[id] >= 0) return nodes_[slots_[id]];
  const Node node{TextOf(id), 0, Prev(id), Next(id)};
  return nodes_[slots_[id] = StoreNode(node)];
}

int SegmentLine::StoreNode(const Node& node) {
  if (free_nodes_.empty()) {
    nodes_.push_back(node);
    return nodes_.size() - 1;
  }
  const int slot = free_nodes_.back();
  free_nodes_.pop_back();
  nodes_[slot] = node;
  return slot;
}

int SegmentLine::AddNode(const Rope& text, Order key) {
  if (slots_.size() == std::numeric_limits<int>::max()) throw std::bad_alloc();
  slots_.push_back(StoreNode(Node{text, key.rank, -1, -1}));
  anchors_.push_back(key.anchor);
  return slots_.size() - 1;
}

void SegmentLine::Link(int left, int right) {
  if (left >= 0) Reach(left).next = right;
  if (right >= 0) Reach(right).prev = left;
}

void SegmentLine::Kill(int id) {
  if (slots_[id] >= 0) free_nodes_.push_back(slots_[id]);
  slots_[id] = kDead;
}

// Rare: only values with several "@"s put into the same gap again and again use it up. The
// segments of one anchor stand side by side, the line's own one first with rank 0; the top
// half of the ranks is left for replacements after the last.
void SegmentLine::RankAnew(int anchor, int member) {
  int first = member;
  while (Prev(first) >= 0 && Key(Prev(first)).anchor == anchor) first = Prev(first);
  std::uint64_t count = 0;
  for (int id = first; id >= 0 && Key(id).anchor == anchor; id = Next(id)) ++count;
  const std::uint64_t step = std::numeric_limits<std::uint64_t>::max() / 2 / count;
  std::uint64_t rank = 0;
  for (int id = first; count-- > 0; id = Next(id), rank += step) {
    if (slots_[id] >= 0) nodes_[slots_[id]].rank = rank;
  }
  ++key_generation_;
}

}  // namespace codewash
