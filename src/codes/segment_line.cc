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

std::uint64_t HashOf(std::string_view text) {
  std::uint64_t hash = 0;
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

SegmentLine::SegmentLine(std::string_view line, std::size_t copy_block)
    : line_(line), copy_block_(copy_block) {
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

std::uint64_t SegmentLine::Hash(int id) const { return TextOf(id, true).hash & ~kChained; }

bool SegmentLine::SameText(int a, int b) const {
  const Rope x = TextOf(a), y = TextOf(b);
  if (x.size != y.size) return false;
  if (x.size == 0 || a == b) return true;
  // The line's own texts hold no hash until one is asked for: they are compared byte by byte.
  if (((x.hash | y.hash) & kUnhashed) == 0 && ((x.hash ^ y.hash) & ~kChained) != 0) return false;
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

void SegmentLine::Replace(int site, const Value& value, std::vector<int>& created) {
  const int left = Prev(site);
  const int right = Next(site);
  const int after = Next(right);
  const Rope right_text = TextOf(right, true);
  // The joined text takes the left segment's place and id: a new node for each join would
  // leave the old one behind, and a hostile line joins millions of times.
  const int joined = left;
  Node& node = Reach(joined);  // blocks never move: the reference holds while nodes are added
  Rope first = TextOf(joined, true);
  Append(first, MakeRope(value[0].text, value[0].hash));
  if (value.size() == 1) Append(first, right_text);
  node.text = first;
  Kill(site);
  Kill(right);
  created.push_back(joined);
  const Order low = Key(joined);
  int last = joined;
  for (std::size_t k = 1; k < value.size(); ++k) {
    Rope text = MakeRope(value[k].text, value[k].hash);
    if (k + 1 == value.size()) Append(text, right_text);
    const int id = AddNode(text, {low.anchor, 0});
    Link(last, id);
    created.push_back(id);
    last = id;
  }
  Link(last, after);
  if (value.size() == 1) return;
  // The parts after the first take ranks between the joined segment's and the next one's.
  // Past the last rank of the anchor they take a fixed step: replacements that follow one
  // another there would otherwise use up a third of the room each.
  const Order high = after >= 0 ? Key(after) : Order{-1, 0};
  const bool inside = high.anchor == low.anchor;
  const std::uint64_t room =
      (inside ? high.rank : std::numeric_limits<std::uint64_t>::max()) - low.rank;
  const std::uint64_t step = inside ? room / value.size() : std::min(room / value.size(), kStep);
  if (step == 0) {
    RankAnew(low.anchor, joined);
    return;
  }
  std::uint64_t rank = low.rank;
  for (int id = Next(joined); id != after; id = Next(id)) nodes_[slots_[id]].rank = rank += step;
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
    pieces_.push_back({rope.place.at + from, static_cast<std::uint32_t>(size), -1});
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
  const std::uint64_t hash =
      Reduce(MultiplyMod(to.hash & ~kChained, PowerOf(more.size)) + (more.hash & ~kChained));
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
  // Only a whole text is unhashed.
  if (hashed && (rope.hash & kUnhashed) != 0) rope.hash = HashOf({rope.place.at, rope.size});
  return rope;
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
