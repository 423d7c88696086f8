/*
 * Replaces substrings in one pass, building the result in a second buffer, which must not share
 * storage with the views being read.
 */
#include "strings/replace_every.h"

#include "strings/text.h"

namespace codewash {

std::size_t ReplaceEveryInto(std::string_view text, std::string_view find,
                             std::string_view replacement, std::string& out,
                             std::vector<std::size_t>* starts) {
  std::size_t at = text.find(find);
  if (at == std::string_view::npos) return 0;
  out.clear();
  ReserveAtLeast(out, text.size() + replacement.size());
  std::size_t count = 0;
  std::size_t from = 0;
  do {
    out.append(text, from, at - from);
    if (starts != nullptr) starts->push_back(out.size());
    out.append(replacement);
    ++count;
    // Matches never overlap: replacing "aa" in "aaa" by "b" gives "ba". An empty find would never
    // advance.
    from = at + find.size();
    at = text.find(find, from);
  } while (at != std::string_view::npos);
  out.append(text, from);
  return count;
}

std::size_t ReplaceEvery(std::string& text, std::string_view find, std::string_view replacement,
                         std::string& scratch) {
  const std::size_t count = ReplaceEveryInto(text, find, replacement, scratch);
  // With no match scratch still holds its old contents, so swapping then would lose the text.
  if (count != 0) text.swap(scratch);
  return count;
}

}  // namespace codewash
