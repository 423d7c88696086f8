#include "codes/colour_sweep.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codes/code_table.h"
#include "strings/byte_block.h"
#include "strings/text.h"

namespace codewash {
namespace {

int ZeroFirstIndex(char first, char second) {
  const int index = LaterColourCodeIndex(first, second);
  return index <= 235 ? index : 0;
}

// The place of the first "@" at or after `from`, or `n`. Colour codes often stand a few
// bytes apart, where a look at the next sixteen at once beats a library call.
std::size_t NextAt(const char* base, std::size_t from, std::size_t n) {
  if (n - from >= kByteBlock) {
    if (const unsigned at = ByteBlockMask(LoadByteBlock(base + from) == '@')) {
      return from + static_cast<std::size_t>(std::countr_zero(at));
    }
    from += kByteBlock;
  } else {
    for (; from < n; ++from) {
      if (base[from] == '@') return from;
    }
  }
  if (from == n) return n;
  const void* found = std::memchr(base + from, '@', n - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - base) : n;
}

// The output is a stack. Each kept byte has a join: the index of the latest entry whose
// removal joined it to the byte before (0 for bytes adjacent from the start). A code on top of
// the stack came into being with its latest inner join; the entry's pass removes it only if
// that join was made before the pass, since a pass never finds a code that its own removals
// join. Colour codes never overlap, so a code that stays is never broken up later, and
// deciding each code as soon as its fourth byte lands is exact.
//
// Only joins of bytes taken one at a time near an "@" are ever read: a byte copied in bulk has
// no "@" among the three bytes before it, so it is never inside a code, nor is it an "@".
// Those joins are kept on a small stack of their own, by position, and only when not 0.
template <int (*IndexOf)(char, char)>
class Sweep {
 public:
  Sweep(std::string_view in, std::string& out) : in_(in), out_(out) {}

  bool Run() {
    const char* const base = in_.data();
    const std::size_t n = in_.size();
    // Up to the first code of the run the line has, nothing is removed and no byte joined:
    // the sweep would leave those bytes as they are, and starts after them as it would start
    // at the line's beginning. A line without such a code needs no sweep.
    std::size_t i = FirstCode();
    if (i == n) return false;
    ReserveAtLeast(out_, n);
    out_.assign(base, i);
    while (i < n) {
      const std::size_t m = out_.size();
      const bool near_at = (m >= 1 && out_[m - 1] == '@') || (m >= 2 && out_[m - 2] == '@') ||
                           (m >= 3 && out_[m - 3] == '@');
      if (!near_at) {
        // Nothing can complete a code before the next "@": copy up to it.
        const std::size_t j = NextAt(base, i, n);
        if (j > i) {
          out_.append(base + i, j - i);
          pending_ = 0;
          i = j;
          continue;
        }
        // A whole code at an "@" with no "@" just before it in the output goes at once.
        int index = 0;
        if (n - i >= 4 && base[i + 1] == 'X' && (index = IndexOf(base[i + 2], base[i + 3])) != 0) {
          pending_ = static_cast<std::uint8_t>(std::max<int>(pending_, index));
          removed_ = true;
          i += 4;
          continue;
        }
        // An "@" that starts no code, with no "@" in its next three bytes: those four bytes
        // stay whole, and no code can end in them, so they go in at once.
        if (n - i >= 4 && base[i + 1] != '@' && base[i + 2] != '@' && base[i + 3] != '@') {
          Push(base[i]);
          out_.append(base + i + 1, 3);
          i += 4;
          continue;
        }
      }
      Push(base[i++]);
      TryRemoveTop();
    }
    return removed_;
  }

 private:
  // The first "@" that starts a code of the run as the line stands; the end when none does.
  std::size_t FirstCode() const {
    const char* const base = in_.data();
    const std::size_t n = in_.size();
    for (std::size_t at = NextAt(base, 0, n); at < n; at = NextAt(base, at + 1, n)) {
      if (n - at >= 4 && base[at + 1] == 'X' && IndexOf(base[at + 2], base[at + 3]) != 0) return at;
    }
    return n;
  }

  struct Join {
    std::size_t at;
    std::uint8_t index;
  };

  void Push(char c) {
    if (pending_ != 0) joins_.push_back({out_.size(), pending_});
    out_.push_back(c);
    pending_ = 0;
  }

  int JoinAt(std::size_t at) const {
    for (auto it = joins_.rbegin(); it != joins_.rend() && it->at >= at; ++it) {
      if (it->at == at) return it->index;
    }
    return 0;
  }

  void TryRemoveTop() {
    const std::size_t m = out_.size();
    if (m < 4 || out_[m - 4] != '@' || out_[m - 3] != 'X') return;
    const int index = IndexOf(out_[m - 2], out_[m - 1]);
    if (index == 0 || std::max({JoinAt(m - 3), JoinAt(m - 2), JoinAt(m - 1)}) >= index) return;
    pending_ = static_cast<std::uint8_t>(std::max(JoinAt(m - 4), index));
    out_.resize(m - 4);
    while (!joins_.empty() && joins_.back().at >= m - 4) joins_.pop_back();
    removed_ = true;
  }

  std::string_view in_;
  std::string& out_;
  std::vector<Join> joins_;
  std::uint8_t pending_ = 0;  // join of the next byte kept
  bool removed_ = false;
};

}  // namespace

bool SweepColourCodes(ColourRun run, std::string_view in, std::string& out) {
  return run == ColourRun::kMain ? Sweep<ColourCodeIndex>(in, out).Run()
                                 : Sweep<ZeroFirstIndex>(in, out).Run();
}

}  // namespace codewash
