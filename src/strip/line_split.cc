#include "strip/line_split.h"

#include <cstring>

namespace codewash {
namespace {

// The first CR, LF or NUL at or after `from`; the end when none.
std::size_t FindSpecial(std::string_view bytes, std::size_t from) {
  const char* p = bytes.data() + from;
  const char* end = bytes.data() + bytes.size();
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\r' || c == '\n' || c == '\0') break;
  }
  return static_cast<std::size_t>(p - bytes.data());
}

}  // namespace

bool SplitNextLine(std::string_view bytes, std::size_t* pos, bool lf_ends_line, std::string& line) {
  std::size_t at = *pos;
  if (at >= bytes.size()) return false;
  line.clear();
  while (at < bytes.size()) {
    const std::size_t stop = FindSpecial(bytes, at);
    line.append(bytes.data() + at, stop - at);
    at = stop;
    if (at == bytes.size()) break;
    const char c = bytes[at++];
    if (c == '\0') continue;
    if (c == '\n') {
      if (lf_ends_line) break;
      line.push_back(c);  // a line feed that ends no line stays in it
      continue;
    }
    if (!line.empty() && line.back() == '\n') {
      line.push_back(c);  // so does a CR straight after such a line feed
      continue;
    }
    // A carriage return ends the line; a line feed right after it belongs to it.
    if (at < bytes.size() && bytes[at] == '\n') ++at;
    break;
  }
  *pos = at;
  return true;
}

namespace {

// True when a line surely ends with the LF at `lf`: any LF with `lf_ends_line`, else one
// behind a CR that the byte before could not have kept in its line.
bool CutBehind(std::string_view bytes, std::size_t lf, bool lf_ends_line) {
  if (lf_ends_line) return true;
  return lf >= 2 && bytes[lf - 1] == '\r' && bytes[lf - 2] != '\n' && bytes[lf - 2] != '\0';
}

}  // namespace

std::size_t FindLineCut(std::string_view bytes, std::size_t from, bool lf_ends_line) {
  const char* data = bytes.data();
  for (std::size_t at = from; at < bytes.size();) {
    const void* hit = std::memchr(data + at, '\n', bytes.size() - at);
    if (hit == nullptr) return std::string_view::npos;
    const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    if (CutBehind(bytes, lf, lf_ends_line)) return lf + 1;
    at = lf + 1;
  }
  return std::string_view::npos;
}

std::size_t FindLastLineCut(std::string_view bytes, std::size_t from, bool lf_ends_line) {
  // From the end back: the last line end is a few bytes away, where the first may be far.
  for (std::size_t lf = bytes.size(); lf > from;) {
    --lf;
    if (bytes[lf] == '\n' && CutBehind(bytes, lf, lf_ends_line)) return lf + 1;
  }
  return std::string_view::npos;
}

}  // namespace codewash
