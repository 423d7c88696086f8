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
constexpr std::size_t npos = std::string_view::npos;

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
  using Entry = std::pair<SegmentLine::Order, int>;  // key, segment

  void Register(int id, bool queue = true) {
    if (line_.OpensWith(id, kCodeStart)) {
      if (queue) Push(id);
      List(line_.Hash(id), id);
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
      firsts_.clear();
      for (int id = line_.Head(); id >= 0; id = line_.Next(id)) {
        if ((id < cursor_ || id >= originals_) && line_.OpensWith(id, kCodeStart)) {
          Push(id);
        }
      }
    }
    // A segment that a join kept may have stopped being a code, or be in the queue twice.
    while (!firsts_.empty() && !IsCode(firsts_.front().second)) {
      std::pop_heap(firsts_.begin(), firsts_.end(), std::greater<Entry>());
      firsts_.pop_back();
    }
    while (cursor_ < originals_ && !IsCode(cursor_)) ++cursor_;
    const int queued = firsts_.empty() ? -1 : firsts_.front().second;
    if (cursor_ == originals_) return queued;
    return queued >= 0 && line_.Key(queued) < line_.Key(cursor_) ? queued : cursor_;
  }

  // The queue is a heap, smallest key first. A code that a replacement took stays in it until
  // it comes to the top, which it may never do when the codes made later stand left of it: the
  // queue drops such entries whenever it has doubled since it last did.
  void Push(int id) {
    firsts_.push_back({line_.Key(id), id});
    std::push_heap(firsts_.begin(), firsts_.end(), std::greater<Entry>());
    if (firsts_.size() <= queue_limit_) return;
    std::erase_if(firsts_, [&](const Entry& entry) { return !IsCode(entry.second); });
    std::make_heap(firsts_.begin(), firsts_.end(), std::greater<Entry>());
    queue_limit_ = std::max<std::size_t>(kQueueFloor, 2 * firsts_.size());
  }

  // The codes listed under each text's hash are chained through one pool whose entries are
  // used again: a line of one code lists millions of them, and a line of distinct codes a
  // chain for each, which a list of their own would cost several times over.
  void List(std::uint64_t hash, int id) {
    int entry = free_listed_;
    if (entry >= 0) {
      free_listed_ = listed_[entry].next;
      listed_[entry] = {id, -1};
    } else {
      entry = listed_.size();
      listed_.push_back({id, -1});
    }
    Chain& chain = by_text_[hash];
    (chain.last >= 0 ? listed_[chain.last].next : chain.first) = entry;
    chain.last = entry;
    ++chain.count;
  }

  // The ids listed under `hash`, in the order they were listed, taken off the list.
  std::vector<int> TakeListed(std::uint64_t hash) {
    std::vector<int> ids;
    const auto found = by_text_.find(hash);
    if (found == by_text_.end()) return ids;
    ids.reserve(found->second.count);
    for (int entry = found->second.first; entry >= 0;) {
      ids.push_back(listed_[entry].id);
      const int next = listed_[entry].next;
      listed_[entry].next = free_listed_;
      free_listed_ = entry;
      entry = next;
    }
    by_text_.erase(found);
    return ids;
  }

  bool IsCode(int id) const { return line_.Alive(id) && line_.OpensWith(id, kCodeStart); }

  void Round(int first) {
    const std::string code = "@" + line_.Text(first) + "@";
    const SegmentLine::Value value = Split(ValueOf(state_, code));
    const std::optional<Cleared> cleared = ClearedValue(value);

    // The copies are filtered where they stand: a line of one code holds millions of them.
    const std::uint64_t hash = line_.Hash(first);
    std::vector<int> sites = TakeListed(hash), kept;
    std::erase_if(sites, [&](int id) {
      if (!line_.Alive(id)) return true;
      if (line_.Enclosed(id) && line_.SameText(id, first)) return false;
      kept.push_back(id);
      return true;
    });
    for (const int id : kept) List(hash, id);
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
      ahead_marks_[id] = false;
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

  bool Ahead(int id) const {
    return id < static_cast<int>(ahead_marks_.size()) && ahead_marks_[id];
  }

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
    ahead_marks_.resize(std::max<std::size_t>(ahead_marks_.size(), id + 1));
    ahead_marks_[id] = true;
    ahead_.push_back(id);
  }

  // Replaces each site but the right one of two side by side, then registers what the
  // replacements joined. With `cleared`, a site whose segment before does not make a clear
  // with the value's first part takes the cleared value instead.
  void ReplaceSites(const std::vector<int>& sites, const SegmentLine::Value& value,
                    const Cleared* cleared) {
    marks_.resize(line_.Ids());
    for (const int id : sites) marks_[id] = true;
    const auto marked = [&](int id) {
      return id >= 0 && id < static_cast<int>(marks_.size()) && marks_[id];
    };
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
        // A run of sites joins into one segment again and again: it is registered once.
        if (created.size() == before + 1 && before > 0 && created[before - 1] == created[before]) {
          created.pop_back();
        }
        site = next;
      }
    }
    for (const int id : sites) marks_[id] = false;
    for (const int id : created) {
      if (line_.Alive(id) && !Ahead(id)) Register(id);
    }
  }

  WalkState& state_;
  SegmentLine line_;
  std::unordered_set<std::string> values_;  // the texts the segments' values view
  static constexpr std::size_t kQueueFloor = 1024;
  std::vector<Entry> firsts_;  // a heap
  std::size_t queue_limit_ = kQueueFloor;
  struct Listed {
    int id, next;
  };
  struct Chain {
    int first = -1, last = -1, count = 0;
  };
  std::unordered_map<std::uint64_t, Chain> by_text_;
  Blocks<Listed> listed_;
  int free_listed_ = -1;  // the first entry free for use again, chained
  std::vector<int> clears_;
  std::vector<bool> marks_;  // by id: the sites of the replacement under way
  // The segments that took a "@CLREOL@" removal ahead in this round, by id and listed.
  std::vector<bool> ahead_marks_;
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
