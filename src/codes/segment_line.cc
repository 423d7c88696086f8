#include "codes/segment_line.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <stdexcept>

namespace codewash {
namespace {

// The "@" between segments put together.
const Rope kAtRope = Rope::Whole("@", RopeHash::Plural());

[[noreturn]] void Broken(const char* what) {
  throw std::logic_error(std::string("segment line: ") + what);
}

}  // namespace

SegmentLine::SegmentLine(std::string_view line, Lone lone, std::size_t copy_block)
    : line_(line), lone_(lone), ropes_(std::max(copy_block, kLook)) {
  // Ids are ints: a line with more segments than they count is as much as memory can hold.
  const std::size_t ats = std::count(line.begin(), line.end(), '@');
  if (ats >= std::numeric_limits<int>::max()) throw std::bad_alloc();
  originals_ = static_cast<int>(ats) + 1;
  ends_.Reserve(originals_);
  for (std::size_t from = 0;;) {
    const std::size_t at = line.find('@', from);
    ends_.Add(at == std::string_view::npos ? line.size() : at);
    slots_.push_back(kAsItStands);
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
}

SegmentLine::Value SegmentLine::Split(std::string_view value) {
  Value parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = value.find('@', from);
    const std::string_view text = value.substr(from, at == std::string_view::npos ? at : at - from);
    parts.push_back({text, HashOf(text)});
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

bool SegmentLine::OpensWith(int id, std::string_view start) const {
  if (Prev(id) < 0) return false;
  const Rope text = TextOf(id);
  return text.size >= start.size() && ropes_.Begins(text, start);
}

bool SegmentLine::OpensExactly(int id, std::string_view text) const {
  return TextOf(id).size == text.size() && OpensWith(id, text);
}

std::uint64_t SegmentLine::Hash(int id) const { return ropes_.Hashed(TextOf(id)).hash.value(); }

bool SegmentLine::SameText(int a, int b) const {
  return a == b || ropes_.Same(TextOf(a), TextOf(b));
}

std::string SegmentLine::Text(int id) const {
  std::string text;
  const Rope rope = TextOf(id);
  text.reserve(rope.size);
  ropes_.AppendTo(text, rope);
  return text;
}

bool SegmentLine::EndsWithExactly(int id, std::string_view text) const {
  const Rope rope = TextOf(id);
  if (!rope.hash.IsPlural()) return OpensExactly(id, text);
  const Edge last = ropes_.LastEdge(rope, kLook);
  return !last.longer && (last.at || Prev(id) >= 0) && last.text() == text;
}

SegmentLine::Joined SegmentLine::Replace(int site, const Value& value, std::vector<int>& created,
                                         bool last_apart) {
  Sides sides = LookAround(site);
  const Verdicts lone = Judge(sides, value, last_apart);
  Kill(site);
  if (!lone.Any()) return FoldIntoOne(sides, value, created);
  Laid laid = LayOut(sides, value, lone);
  MergeUnits(laid);
  return LinkUnits(sides, laid, created);
}

SegmentLine::Sides SegmentLine::LookAround(int site) const {
  Sides sides;
  sides.left = Prev(site);
  sides.right = Next(site);
  sides.after = Next(sides.right);
  sides.left_plural = Plural(sides.left);
  sides.right_plural = Plural(sides.right);
  // Hashed only where the joined text is one segment: most are put together with others.
  sides.left_text = TextOf(sides.left);
  sides.right_text = TextOf(sides.right);
  // The segment that ends the left text is what its own bytes begin with, or what follows
  // its last "@"; one of kLook bytes or more there was not lone, and joining more after it
  // does not change that.
  sides.before = sides.left_plural ? ropes_.LastEdge(sides.left_text, kLook)
                                   : ropes_.FirstEdge(sides.left_text, kLook);
  sides.behind = ropes_.FirstEdge(sides.right_text, kLook);
  sides.opened = sides.before.at || Prev(sides.left) >= 0;
  sides.closed = sides.behind.at || sides.after >= 0;
  sides.settled = sides.left_plural && sides.before.longer;
  return sides;
}

SegmentLine::Verdicts SegmentLine::Judge(const Sides& sides, const Value& value,
                                         bool last_apart) const {
  const Edge& before = sides.before;
  const Edge& behind = sides.behind;
  const std::size_t last = value.size() - 1;
  // Only a short text can turn lone when more is joined to it: a longer one stays apart only
  // if it is lone.
  const std::size_t last_size = value[last].text.size() + behind.size +
                                (last == 0 ? before.size + (before.longer ? kLook : 0) : 0);
  const bool apart = last_apart && !behind.longer && last_size < kLook;
  Verdicts lone;
  if (last == 0) {
    lone.first = apart || (!sides.settled && LoneText({before.text(), value[0].text, behind.text()},
                                                      sides.opened, sides.closed));
    return lone;
  }
  lone.first = !sides.settled && LoneText({before.text(), value[0].text}, sides.opened, true);
  lone.last = apart || LoneText({value[last].text, behind.text()}, true, sides.closed);
  for (std::size_t k = 1; k < last && !lone.middle; ++k) {
    lone.middle = LoneText({value[k].text}, true, true);
  }
  return lone;
}

SegmentLine::Joined SegmentLine::FoldIntoOne(Sides& sides, const Value& value,
                                             std::vector<int>& created) {
  // The left text, the value and the right text become one, and so do the segments beside
  // them that are not lone either, so that a line of copies folds into one.
  const bool with_next = sides.after >= 0 && !LoneMember(sides.after);
  const bool with_prev = Prev(sides.left) >= 0 && !LoneMember(Prev(sides.left));
  Rope& text = sides.left_text;
  if (value.size() == 1 && !sides.left_plural && !sides.right_plural && !with_next &&
      !with_prev) {
    text = ropes_.Hashed(text);
    sides.right_text = ropes_.Hashed(sides.right_text);
  }
  ropes_.Append(text, WholeValue(value));
  ropes_.Append(text, sides.right_text);
  Kill(sides.right);
  int first = sides.left, next = sides.after;
  if (with_next) {
    ropes_.Append(text, kAtRope);
    ropes_.Append(text, TextOf(next));
    const int beyond = Next(next);
    Kill(next);
    next = beyond;
  }
  if (with_prev) {
    first = Prev(sides.left);
    Rope before = TextOf(first);
    ropes_.Append(before, kAtRope);
    ropes_.Append(before, text);
    text = before;
    Kill(sides.left);
  }
  Reach(first).text = text;
  Link(first, next);
  created.push_back(first);
  return {first, first};
}

// The texts in order, each lone one alone; what ends the left text and begins the right one
// is parted from the rest when it turns lone.
SegmentLine::Laid SegmentLine::LayOut(Sides& sides, const Value& value, const Verdicts& lone) {
  Rope& left_text = sides.left_text;
  Rope& right_text = sides.right_text;
  if (!sides.left_plural) left_text = ropes_.Hashed(left_text);
  if (!sides.right_plural) right_text = ropes_.Hashed(right_text);
  units_.clear();
  Rope joined = left_text;
  if (lone.first && sides.left_plural) {
    if (sides.before.at) {
      ropes_.CutBack(left_text, sides.before.size + 1);
      units_.push_back({left_text, false});
      joined = ropes_.Copied(sides.before.text());
    } else {
      joined = ropes_.Hashed(left_text);
    }
  }
  bool rest = false;
  const auto right_part = [&](bool lone_part) {
    return lone_part && sides.right_plural ? ropes_.CutFront(right_text, rest) : right_text;
  };
  const std::size_t last = value.size() - 1;
  ropes_.Append(joined, Rope::Whole(value[0].text, RopeHash::Known(value[0].hash)));
  if (last == 0) {
    ropes_.Append(joined, right_part(lone.first));
    units_.push_back({joined, lone.first});
  } else {
    units_.push_back({joined, lone.first});
    for (std::size_t k = 1; k < last; ++k) {
      const std::string_view text = value[k].text;
      units_.push_back({Rope::Whole(text, RopeHash::Known(value[k].hash)),
                        lone.middle && LoneText({text}, true, true)});
    }
    Rope end = Rope::Whole(value[last].text, RopeHash::Known(value[last].hash));
    ropes_.Append(end, right_part(lone.last));
    units_.push_back({end, lone.last});
  }
  if (rest) units_.push_back({right_text, false});
  const std::size_t count = units_.size();
  return {count - (rest ? 1 : 0) - last - 1, count - (rest ? 2 : 1), rest};
}

// Texts side by side that are not lone are one segment, with the "@" between them; what
// stays of the right member keeps a unit of its own, for its id.
void SegmentLine::MergeUnits(Laid& laid) {
  std::size_t count = 0, first = 0, last = 0;
  for (std::size_t k = 0; k < units_.size(); ++k) {
    const Unit& unit = units_[k];
    if (count > 0 && !unit.lone && !units_[count - 1].lone &&
        !(laid.rest && k + 1 == units_.size())) {
      ropes_.Append(units_[count - 1].text, kAtRope);
      ropes_.Append(units_[count - 1].text, unit.text);
    } else {
      units_[count++] = unit;
    }
    if (k == laid.first) first = count - 1;
    if (k == laid.last) last = count - 1;
  }
  units_.resize(count);
  laid.first = first;
  laid.last = last;
}

// The first unit takes the left segment's place and id: a new node for each join would leave
// the old one behind, and a hostile line joins millions of times. The others are new
// segments, and what stays of the right member keeps its id.
SegmentLine::Joined SegmentLine::LinkUnits(const Sides& sides, const Laid& laid,
                                           std::vector<int>& created) {
  const int left = sides.left, right = sides.right;
  Reach(left).text = units_[0].text;
  created.push_back(left);
  Joined joined{left, left};
  int previous = left;
  const std::size_t made = laid.rest ? units_.size() - 1 : units_.size();
  for (std::size_t k = 1; k < made; ++k) {
    const int id = AddNode(units_[k].text, {Key(left).anchor, 0});
    Link(previous, id);
    created.push_back(id);
    if (k == laid.first) joined.first = id;
    if (k == laid.last) joined.last = id;
    previous = id;
  }
  int high = sides.after;
  if (laid.rest) {
    Reach(right).text = units_.back().text;
    high = right;
  } else {
    Kill(right);
  }
  Link(previous, high);
  if (previous != left) RankBetween(left, high);
  return joined;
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
  std::string line;
  line.reserve(Size());
  for (int id = Head(); id >= 0; id = Next(id)) {
    if (id != Head()) line += '@';
    ropes_.AppendTo(line, TextOf(id));
  }
  return line;
}

std::size_t SegmentLine::Size() const {
  std::size_t size = 0;
  for (int id = Head(); id >= 0; id = Next(id)) size += TextOf(id).size + (id != Head());
  return size;
}

void SegmentLine::CheckInvariants() const {
  if (!Alive(Head()) || Prev(Head()) != -1) Broken("the head is dead or has a segment before it");
  int listed = 0;
  for (int id = Head(), previous = -1; id >= 0; previous = id, id = Next(id)) {
    if (id >= Ids() || !Alive(id)) Broken("a dead segment in the list");
    if (++listed > Ids()) Broken("a list that loops");
    if (Prev(id) != previous) Broken("a link one way only");
    if (previous >= 0 && !(Key(previous) < Key(id))) Broken("keys out of line order");
    const Rope rope = TextOf(id);
    ropes_.Check(rope);
    if (lone_ == nullptr || !rope.hash.IsPlural()) continue;
    const std::string text = Text(id);
    if (text.find('@') == std::string::npos) continue;  // one segment, though marked plural
    for (std::size_t from = 0;;) {
      const std::size_t at = text.find('@', from);
      const std::string_view segment =
          std::string_view(text).substr(from, at == std::string::npos ? at : at - from);
      const bool opened = from > 0 || Prev(id) >= 0;
      const bool closed = at != std::string::npos || Next(id) >= 0;
      if (LoneText({segment}, opened, closed)) Broken("a lone segment kept with others");
      if (at == std::string::npos) break;
      from = at + 1;
    }
  }
  int alive = 0;
  std::vector<int> users(nodes_.size());
  for (int id = 0; id < Ids(); ++id) {
    alive += Alive(id);
    if (slots_[id] == kAsItStands && id >= originals_) Broken("a made segment with no node");
    if (slots_[id] >= 0 && users[slots_[id]]++ > 0) Broken("a node of two segments");
  }
  if (alive != listed) Broken("a live segment out of the list");
  for (const int slot : free_nodes_) {
    if (users[slot]++ > 0) Broken("a free node in use");
  }
  if (std::count(users.begin(), users.end(), 0) != 0) Broken("a node neither used nor free");
}

bool SegmentLine::LoneMember(int id) const {
  if (Plural(id)) return false;
  return LoneText({ropes_.FirstEdge(TextOf(id), kLook).text()}, Prev(id) >= 0, Next(id) >= 0);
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

Rope SegmentLine::WholeValue(const Value& value) {
  if (value.size() == 1) return Rope::Whole(value[0].text, RopeHash::Known(value[0].hash));
  const char* begin = value.front().text.data();
  const std::string_view end = value.back().text;
  return Rope::Whole({begin, static_cast<std::size_t>(end.data() + end.size() - begin)},
                     RopeHash::Plural());
}

void SegmentLine::Ends::Add(std::size_t end) {
  while (wraps_.size() < std::uint64_t{end} >> 32) wraps_.push_back(static_cast<int>(low_.size()));
  low_.push_back(static_cast<std::uint32_t>(end));
}

std::size_t SegmentLine::Ends::operator[](int k) const {
  if (wraps_.empty()) return low_[k];
  // Only a line past 4 GB has wraps, and only where size_t holds such a size.
  const std::uint64_t high = std::upper_bound(wraps_.begin(), wraps_.end(), k) - wraps_.begin();
  return static_cast<std::size_t>(high << 32 | low_[k]);
}

std::string_view SegmentLine::AsItStands(int id) const {
  const std::size_t begin = id == 0 ? 0 : ends_[id - 1] + 1;
  return line_.substr(begin, ends_[id] - begin);
}

Rope SegmentLine::TextOf(int id) const {
  if (slots_[id] >= 0) return nodes_[slots_[id]].text;
  const std::string_view text = AsItStands(id);
  Rope rope;
  rope.hash = RopeHash::Unknown();
  rope.size = text.size();
  rope.place.at = text.data();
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
