#include "strip/colour_sweep.h"

#include <algorithm>
#include <cstring>

#include "strip/code_table.h"

namespace codewash {
namespace {

int ZeroFirstIndex(char first, char second) {
  if (first != '0') return 0;
  if (second >= 'A' && second <= 'F') return 222 + (second - 'A');
  if (second >= '1' && second <= '8') return 228 + (second - '1');
  return 0;
}

// The output is a stack. Beside each kept byte stands the index of the latest entry whose
// removal joined it to the byte before (0 for bytes that were adjacent from the start). A
// code on top of the stack came into being when its last inner join was made; the entry's
// pass removes it only if that was before the pass, since a pass never finds a code that its
// own removals join. Colour codes never overlap, so a code that stays is never broken up
// later, and deciding each code as soon as its fourth byte lands is exact.
template <int (*IndexOf)(char, char)>
bool Sweep(std::string_view in, std::string& out, std::vector<std::uint8_t>& joins) {
  out.clear();
  joins.clear();
  out.reserve(in.size());
  joins.reserve(in.size());
  bool removed = false;
  std::uint8_t pending = 0;  // join index for the next byte kept
  const char* const base = in.data();
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    std::size_t m = out.size();
    const bool near_at = (m >= 1 && out[m - 1] == '@') || (m >= 2 && out[m - 2] == '@') ||
                         (m >= 3 && out[m - 3] == '@');
    if (!near_at && in[i] != '@') {
      // No code can end before the next "@" has come in: copy up to it.
      const void* found = std::memchr(base + i, '@', n - i);
      const std::size_t j =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - base) : n;
      out.append(base + i, j - i);
      joins.push_back(pending);
      joins.resize(out.size(), 0);
      pending = 0;
      i = j;
      continue;
    }
    out.push_back(in[i++]);
    joins.push_back(pending);
    pending = 0;
    m = out.size();
    if (m < 4 || out[m - 4] != '@' || out[m - 3] != 'X') continue;
    const int index = IndexOf(out[m - 2], out[m - 1]);
    if (index == 0 || std::max({joins[m - 3], joins[m - 2], joins[m - 1]}) >= index) continue;
    pending = static_cast<std::uint8_t>(std::max<int>(joins[m - 4], index));
    out.resize(m - 4);
    joins.resize(m - 4);
    removed = true;
  }
  return removed;
}

}  // namespace

bool SweepColourCodes(ColourRun run, std::string_view in, std::string& out,
                      std::vector<std::uint8_t>& joins) {
  return run == ColourRun::kMain ? Sweep<ColourCodeIndex>(in, out, joins)
                                 : Sweep<ZeroFirstIndex>(in, out, joins);
}

}  // namespace codewash
