#include "codes/environment_codes.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codes/blocks.h"
#include "codes/equals_words.h"
#include "codes/line_context.h"
#include "codes/segment_line.h"
#include "codes/walk_state.h"
#include "strings/replace_every.h"
#include "strings/text.h"

namespace codewash {
namespace {

bool NameMatches(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry[name.size()] == '=' &&
         EqualsInCapitals(entry.substr(0, name.size()), name);
}

constexpr std::string_view kOpen = "@ENV=";
constexpr std::string_view kClearToEnd = "@CLREOL@";
// Between two "@"s: the text of an environment code begins with this, and "@CLREOL@" is this.
constexpr std::string_view kCodeStart = "ENV=";
constexpr std::string_view kClear = "CLREOL";
// The segment line's verdicts see a segment's first kLook bytes: one more than "CLREOL", the
// longest text whose verdict depends on an "@" closing it, so that a text of kLook bytes is
// judged without that; and the start of "CLREOL" that a copy's value may complete is shorter
// than kLook, as EndsWithExactly needs.
static_assert(kClear.size() < SegmentLine::kLook && kCodeStart.size() < SegmentLine::kLook);
constexpr std::size_t npos = std::string_view::npos;
// The fuzz targets' builds check the segment line after every replacement.
#ifdef CODEWASH_CHECK_INVARIANTS
constexpr bool kCheckEveryStep = true;
#else
constexpr bool kCheckEveryStep = false;
#endif

// The segments the rounds look at one by one: codes, closed or not, and "@CLREOL@"s. The
// others that replacements make are kept together.
bool Lone(std::string_view head, bool opened, bool closed) {
  return opened && (head.starts_with(kCodeStart) || (closed && head == kClear));
}

std::string ValueOf(WalkState& state, std::string_view code) {
  return LookupEnvironment(state.context(), state.Environment(), EnvironmentCodeName(code));
}

// One round as written: the first code, collected from its "@" through the next "@" (or
// from the byte after it to the end of the line), and every copy of it become the value;
// then every "@CLREOL@" is removed.
void ExpandOneRound(WalkState& state) {
  std::string& line = state.line();
  const std::size_t p = line.find(kOpen);
  const std::size_t close = line.find('@', p + 1);
  const std::string code = close == npos ? line.substr(p + 1) : line.substr(p, close - p + 1);
  ReplaceEvery(line, code, ValueOf(state, code), state.scratch());
  ReplaceEvery(line, kClearToEnd, "", state.scratch());
}

// The codes a round may take first that the cursor over the line's own segments does not
// find: those that replacements made, and those the cursor had passed before they were codes;
// smallest key first. A code that a replacement took stays in the queue until it comes to the
// top, which it may never do when the codes made later stand left of it: the queue drops such
// entries whenever it has doubled since it last did.
class CodeQueue {
 public:
  using Entry = std::pair<SegmentLine::Order, int>;  // key, segment

  template <typename IsCode>
  void Push(Entry entry, IsCode is_code) {
    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<Entry>());
    if (heap_.size() <= limit_) return;
    std::erase_if(heap_, [&](const Entry& e) { return !is_code(e.second); });
    std::make_heap(heap_.begin(), heap_.end(), std::greater<Entry>());
    limit_ = std::max<std::size_t>(kFloor, 2 * heap_.size());
  }
  // The leftmost code in the queue, the entries before it that are no longer codes dropped;
  // -1 when none.
  template <typename IsCode>
  int Front(IsCode is_code) {
    // A segment that a join kept may have stopped being a code, or be in the queue twice.
    while (!heap_.empty() && !is_code(heap_.front().second)) {
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<Entry>());
      heap_.pop_back();
    }
    return heap_.empty() ? -1 : heap_.front().second;
  }
  void Clear() { heap_.clear(); }

 private:
  static constexpr std::size_t kFloor = 1024;
  std::vector<Entry> heap_;
  std::size_t limit_ = kFloor;
};

// The codes listed under each text's hash, where a round finds the copies of its code. They
// are chained through one pool whose entries are used again: a line of one code lists
// millions of them, and a line of distinct codes a chain for each, which a list of their own
// would cost several times over.
class CopiesByText {
 public:
  void List(std::uint64_t hash, int id) {
    int entry = free_;
    if (entry >= 0) {
      free_ = entries_[entry].next;
      entries_[entry] = {id, -1};
    } else {
      entry = entries_.size();
      entries_.push_back({id, -1});
    }
    Chain& chain = by_hash_[hash];
    (chain.last >= 0 ? entries_[chain.last].next : chain.first) = entry;
    chain.last = entry;
    ++chain.count;
    ++listed_;
  }

  // The ids listed under `hash`, in the order they were listed, taken off the list.
  std::vector<int> Take(std::uint64_t hash) {
    std::vector<int> ids;
    const auto found = by_hash_.find(hash);
    if (found == by_hash_.end()) return ids;
    ids.reserve(found->second.count);
    for (int entry = found->second.first; entry >= 0;) {
      ids.push_back(entries_[entry].id);
      const int next = entries_[entry].next;
      entries_[entry].next = free_;
      free_ = entry;
      entry = next;
    }
    by_hash_.erase(found);
    // A line of copies of one code lists them all under one hash: once they are taken, the
    // pool is given back for the round that replaces them.
    listed_ -= ids.size();
    if (listed_ == 0) {
      entries_ = Blocks<Entry>();
      free_ = -1;
    }
    return ids;
  }

 private:
  struct Entry {
    int id, next;
  };
  struct Chain {
    int first = -1, last = -1, count = 0;
  };
  std::unordered_map<std::uint64_t, Chain> by_hash_;
  Blocks<Entry> entries_;
  int free_ = -1;  // the first entry free for use again, chained
  std::size_t listed_ = 0;
};

// A mark for each segment id, a bit each.
class IdMarks {
 public:
  // Makes room for the ids below `count`.
  void Cover(int count) {
    if (static_cast<int>(bits_.size()) < count) bits_.resize(count);
  }
  void Set(int id, bool on) {
    Cover(id + 1);
    bits_[id] = on;
  }
  bool operator[](int id) const {
    return id >= 0 && id < static_cast<int>(bits_.size()) && bits_[id];
  }

 private:
  std::vector<bool> bits_;
};

// The rounds whose first code has its closing "@", on the line as segments. A code is "@",
// a segment beginning "ENV=" and the next "@"; its copies are the other segments with its
// text between two "@"s, and of copies side by side (sharing an "@") every other one is
// taken, as the left-to-right replacement takes them. "@CLREOL@" is the segment "CLREOL"
// between two "@"s, the same way. A replacement can form a code or a "@CLREOL@" only in the
// segments it joins, so only those are looked at again.
class Rounds {
 public:
  Rounds(WalkState& state, std::string_view line)
      : state_(state),
        line_(line, Lone),
        originals_(line_.Ids()),
        generation_(line_.KeyGeneration()) {
    for (int id = line_.Head(); id >= 0; id = line_.Next(id)) Register(id, false);
  }

  // Takes rounds until none is left (false) or the first code has no closing "@" (true).
  bool Run() {
    for (;;) {
      const int first = First();
      if (first < 0) return false;
      if (!line_.Enclosed(first)) return true;
      Round(first);
    }
  }

  // The line as the rounds left it, when it does not grow past what the line may.
  std::string Join() const {
    state_.context().CheckGrowth(line_.Size());
    return line_.Join();
  }

 private:
  void Register(int id, bool queue = true) {
    if (line_.OpensWith(id, kCodeStart)) {
      if (queue) Push(id);
      copies_.List(line_.Hash(id), id);
    } else if (line_.OpensExactly(id, kClear)) {
      clears_.push_back(id);
    }
  }

  // The leftmost code still in the line; -1 when none. The line's own segments have ids in
  // line order and keep that order, so a cursor finds its codes from the left: the queue holds
  // only codes that replacements made, and those the cursor had passed before they were codes.
  int First() {
    if (line_.KeyGeneration() != generation_) {
      generation_ = line_.KeyGeneration();
      queue_.Clear();
      for (int id = line_.Head(); id >= 0; id = line_.Next(id)) {
        if ((id < cursor_ || id >= originals_) && line_.OpensWith(id, kCodeStart)) {
          Push(id);
        }
      }
    }
    const int queued = queue_.Front([this](int id) { return IsCode(id); });
    while (cursor_ < originals_ && !IsCode(cursor_)) ++cursor_;
    if (cursor_ == originals_) return queued;
    return queued >= 0 && line_.Key(queued) < line_.Key(cursor_) ? queued : cursor_;
  }

  void Push(int id) {
    queue_.Push({line_.Key(id), id}, [this](int entry) { return IsCode(entry); });
  }

  bool IsCode(int id) const { return line_.Alive(id) && line_.OpensWith(id, kCodeStart); }

  void Round(int first) {
    const std::string code = "@" + line_.Text(first) + "@";
    const SegmentLine::Value value = Split(ValueOf(state_, code));
    const std::optional<Cleared> cleared = ClearedValue(value);

    // The copies are filtered where they stand: a line of one code holds millions of them.
    const std::uint64_t hash = line_.Hash(first);
    std::vector<int> sites = copies_.Take(hash), kept;
    std::erase_if(sites, [&](int id) {
      if (!line_.Alive(id)) return true;
      if (line_.Enclosed(id) && line_.SameText(id, first)) return false;
      kept.push_back(id);
      return true;
    });
    for (const int id : kept) copies_.List(hash, id);
    // Copies that take the removals ahead look at the text before them, which a copy further
    // left changes: they are taken from the left.
    const auto left_of = [&](int a, int b) { return line_.Key(a) < line_.Key(b); };
    if (cleared && !std::is_sorted(sites.begin(), sites.end(), left_of)) {
      std::sort(sites.begin(), sites.end(), left_of);
    }
    ReplaceSites(sites, value, cleared ? &*cleared : nullptr);

    std::vector<int> clears;
    for (const int id : clears_) {
      // A segment that a join kept may hold more than "CLREOL" now.
      if (line_.Alive(id) && line_.Enclosed(id) && line_.OpensExactly(id, kClear)) {
        clears.push_back(id);
      }
    }
    clears_.clear();
    ReplaceSites(clears, SegmentLine::Split(""), nullptr);
    // What took a removal ahead is registered as the removals leave it.
    for (const int id : ahead_) {
      ahead_marks_.Set(id, false);
      if (line_.Alive(id)) Register(id);
    }
    ahead_.clear();
  }

  // Each distinct value is kept once, as many rounds may give the same one; only a value with
  // bytes needs a home for the segments to view.
  SegmentLine::Value Split(std::string text) {
    return SegmentLine::Split(text.empty()
                                  ? std::string_view()
                                  : std::string_view(*values_.insert(std::move(text)).first));
  }

  bool Ahead(int id) const { return ahead_marks_[id]; }

  // True when the text that ends the segment `left`, with `text` joined after it, is a
  // "CLREOL" between "@"s.
  bool MakesAClear(int left, std::string_view text) const {
    return kClear.ends_with(text) &&
           line_.EndsWithExactly(left, kClear.substr(0, kClear.size() - text.size()));
  }

  // A value that holds "CLREOL"s between its own "@"s puts "@CLREOL@"s in each copy's place
  // that this round removes again, unless the text before the copy and the value's first part
  // make a "@CLREOL@" of their own, which takes the first "@" from them. The other copies take
  // the value as the removals leave it at once, and a line of them makes no segments for them.
  // What the removals join, and a "CLREOL" they leave between "@"s, is registered after the
  // round's removals, as it would be.
  //
  // With G set to "A@CLREOL@B@C", the line "x@ENV=G@y" becomes "xA@CLREOL@B@Cy" and then,
  // once the round removes "@CLREOL@", "xAB@Cy". The cleared value is "AB@C": the copy takes
  // it at once, making the segments "xAB" and "Cy" (one member here: neither is lone). What
  // holds "xAB" is marked ahead and registered after the round's removals, as what a removal
  // joined: a "CLREOL" there would wait for the next round. What holds "Cy" is registered at
  // once: the value's last "@", which opens it, is still there when the round removes, so a
  // "@CLREOL@" it began would go in this round.
  //
  // With E set to "EOL@CLREOL@CL", the line "@CLR@ENV=E@x" becomes "@CLREOL@CLREOL@CLx": the
  // text before the copy and "EOL" make the first "@CLREOL@", whose removal takes the "@"
  // before the value's own "CLREOL", which stays: "CLREOL@CLx". MakesAClear sees that, and
  // that copy takes the whole value, as the literal round does.
  struct Cleared {
    SegmentLine::Value value;
    bool last_joined = false;  // the value's last "@" went
  };
  std::optional<Cleared> ClearedValue(const SegmentLine::Value& value) {
    // The first "CLREOL" between the value's "@"s always goes: most values hold none.
    const std::size_t last = value.size() - 1;
    if (std::none_of(value.begin() + std::min<std::size_t>(1, last), value.end() - 1,
                     [](const SegmentLine::Part& part) { return part.text == kClear; })) {
      return std::nullopt;
    }
    Cleared cleared;
    std::string text(value[0].text);
    bool removed = false;  // the part before went, and the "@" after it with it
    for (std::size_t k = 1; k <= last; ++k) {
      if (k < last && !removed && value[k].text == kClear) {
        removed = true;
        cleared.last_joined |= k + 1 == last;
        continue;
      }
      if (!removed) text += '@';
      text += value[k].text;
      removed = false;
    }
    cleared.value = Split(std::move(text));
    return cleared;
  }

  void MarkAhead(int id) {
    if (Ahead(id)) return;
    ahead_marks_.Set(id, true);
    ahead_.push_back(id);
  }

  // Replaces each site but the right one of two side by side, then registers what the
  // replacements joined. With `cleared`, a site whose segment before does not make a clear
  // with the value's first part takes the cleared value instead.
  void ReplaceSites(const std::vector<int>& sites, const SegmentLine::Value& value,
                    const Cleared* cleared) {
    sites_.Cover(line_.Ids());
    for (const int id : sites) sites_.Set(id, true);
    const auto marked = [&](int id) { return sites_[id]; };
    // Most replacements fold what they make into one segment: room for one each.
    std::vector<int> created;
    created.reserve(sites.size());
    for (const int id : sites) {
      // A run of sites side by side is taken from its left end.
      if (!line_.Alive(id) || marked(line_.Prev(id))) continue;
      for (int site = id; site >= 0;) {
        const int shared = line_.Next(site);
        const int next = marked(shared) && marked(line_.Next(shared)) ? line_.Next(shared) : -1;
        const std::size_t before = created.size();
        const int left = line_.Prev(site);
        if (cleared != nullptr && !MakesAClear(left, value[0].text)) {
          // What the removal joins at the value's end stays apart, so that a copy after it
          // that joins on does not part it from what waits for the next round.
          const SegmentLine::Joined joined =
              line_.Replace(site, cleared->value, created, cleared->last_joined);
          // The removals leave no "@CLREOL@" that this round removes but one that the
          // value's last "@", still there, opens.
          for (std::size_t k = before; k < created.size(); ++k) {
            if (created[k] != joined.last || cleared->last_joined) MarkAhead(created[k]);
          }
        } else {
          line_.Replace(site, value, created);
        }
        if constexpr (kCheckEveryStep) line_.CheckInvariants();
        // A run of sites joins into one segment again and again: it is registered once.
        if (created.size() == before + 1 && before > 0 && created[before - 1] == created[before]) {
          created.pop_back();
        }
        site = next;
      }
    }
    for (const int id : sites) sites_.Set(id, false);
    for (const int id : created) {
      if (line_.Alive(id) && !Ahead(id)) Register(id);
    }
  }

  WalkState& state_;
  SegmentLine line_;
  std::unordered_set<std::string> values_;  // the texts the segments' values view
  CodeQueue queue_;
  CopiesByText copies_;
  std::vector<int> clears_;
  IdMarks sites_;  // the sites of the replacement under way
  // The segments that took a "@CLREOL@" removal ahead in this round, by id and listed.
  IdMarks ahead_marks_;
  std::vector<int> ahead_;
  int originals_;   // the ids of the line's own segments are below this
  int cursor_ = 0;  // no code of the line's own segments is left of this id
  int generation_;
};

}  // namespace

std::string LookupEnvironment(LineContext& context, const std::vector<std::string>& environment,
                              std::string_view name) {
  LineGroupScope scope(context, HandlerGroup::kScreen);
  std::string result;
  for (const std::string& entry : environment) {
    if (entry.empty()) break;
    if (!NameMatches(entry, name)) continue;
    // A later string of the same name wins, as each match overwrites the result.
    const std::string value =
        UpperCase(SplitAtEquals(std::string_view(entry).substr(name.size() + 1)).first);
    result = std::string(TrimBlanks(value));
  }
  return result;
}

std::string_view EnvironmentCodeName(std::string_view code) {
  std::string_view name = SplitAtEquals(code).second;
  if (!name.empty() && name.back() == '@') name.remove_suffix(1);
  return name;
}

void ExpandEnvironmentCodes(WalkState& state) {
  std::string& line = state.line();
  while (line.find(kOpen) != npos) {
    const std::string text = std::move(line);
    Rounds rounds(state, text);
    const bool unclosed = rounds.Run();
    line = rounds.Join();
    if (!unclosed) return;
    ExpandOneRound(state);
  }
}

}  // namespace codewash
