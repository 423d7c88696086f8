/*
 * Tests LineChunker against slow, plain forms of its rules. One input is fed in drawn pieces, and
 * between them cuts are asked for and sometimes taken. Each answer is compared with a fresh search
 * over a copy of the held bytes. At the end, the bytes taken and those still held must together
 * equal the settled input.
 */
#include "support/literal_line_chunker.h"

#include <algorithm>

#include "strip/line_chunker.h"
#include "strip/line_split.h"

namespace codewash {

std::size_t LiteralNextCut(std::string_view held, std::size_t least, std::size_t most,
                           bool lf_ends_line) {
  std::size_t last = LineChunker::kAll;
  for (std::size_t at = least, cut;
       (cut = FindLineCut(held, at, lf_ends_line)) != std::string_view::npos; at = cut) {
    // A cut falls just after its line feed, so cut - 1 is the line feed's place. With line feeds
    // at 4 and 9 and most 8, least 0 gives 5 and least 5 gives 10.
    if (cut - 1 >= most) return last != LineChunker::kAll ? last : cut;
    last = cut;
  }
  return last;
}

std::string LiteralSettled(std::string_view bytes) {
  std::string settled;
  for (const char c : bytes) {
    if (c == 26) break;
    if (c == '\0' && !settled.empty() && settled.back() == '\0') continue;
    settled.push_back(c);
  }
  return settled;
}

std::string CheckLineChunker(std::string_view input, bool lf_ends_line,
                             const std::function<std::size_t()>& choose) {
  LineChunker chunker(lf_ends_line);
  std::string handed_on;
  for (std::size_t at = 0; at < input.size();) {
    // Pieces are at most 8 or at most 700 bytes; the small ones can part a CR from its LF or split
    // a run of NULs.
    const std::size_t piece = 1 + choose() % (choose() % 2 ? 8 : 700);
    const std::string_view bytes = input.substr(at, piece);
    if (choose() % 2) {
      chunker.Add(bytes);
    } else {
      std::copy(bytes.begin(), bytes.end(), chunker.Room(bytes.size()));
      chunker.Take(bytes.size());
    }
    at += bytes.size();
    // A few asks of every kind, each taken or not.
    for (std::size_t ask = choose() % 4; ask > 0; --ask) {
      // A copy is needed, because Drop and MoveInto change what the chunker holds while the checks
      // below still need the old bytes.
      const std::string held(chunker.held());
      // Both limits can go one past the end of what is held, to try the edges.
      const std::size_t least = choose() % 3 ? 0 : choose() % (held.size() + 2);
      const std::size_t most = choose() % 2 ? LineChunker::kAll : choose() % (held.size() + 2);
      const std::size_t cut = chunker.NextCut(least, most);
      if (cut != LiteralNextCut(held, least, most, lf_ends_line)) {
        return "NextCut(" + std::to_string(least) + ", " + std::to_string(most) + ") gave " +
               std::to_string(cut) + " on " + std::to_string(held.size()) + " bytes";
      }
      // A cut left untaken makes the next ask work on the same bytes again.
      if (cut == LineChunker::kAll || choose() % 3 == 0) continue;
      handed_on.append(held, 0, cut);
      if (choose() % 2) {
        chunker.Drop(cut);
      } else {
        InputBytes chunk;
        chunker.MoveInto(chunk, cut);
        if (chunk.view() != std::string_view(held).substr(0, cut))
          return "MoveInto moved other bytes";
      }
      if (chunker.held() != std::string_view(held).substr(cut)) return "the rest held differs";
    }
  }
  if (handed_on + std::string(chunker.held()) != LiteralSettled(input)) {
    return "the bytes handed on differ from the input";
  }
  return {};
}

}  // namespace codewash
