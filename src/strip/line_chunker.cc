/*
 * Gathers input in one buffer up to the first Ctrl-Z, squeezes runs of NUL bytes to one, and finds
 * line ends where the held bytes can be cut. Bytes come in through Room and then Take, or through
 * Add; NextCut gives a length, which Drop or MoveInto takes off the front. Cut offsets count from
 * start_, the first byte not yet handed on. The stretch from clean_from_ to clean_to_ was searched
 * without finding a cut, so it must shift whenever bytes leave the front.
 */
#include "strip/line_chunker.h"

#include <algorithm>
#include <cstring>

#include "strings/text.h"
#include "strip/line_split.h"

namespace codewash {

void InputBytes::swap(InputBytes& other) noexcept {
  data_.swap(other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

char* InputBytes::Room(std::size_t count) {
  if (capacity_ - size_ < count) {
    const std::size_t capacity = std::max(2 * capacity_, size_ + count);
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_.swap(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

char* LineChunker::Room(std::size_t count) {
  // What was handed on makes room: the held bytes move to the front, once per piece.
  if (start_ != 0) {
    // The clean stretch counts from start_, so this move leaves it valid.
    const std::size_t held = bytes_.size() - start_;
    std::memmove(bytes_.data(), bytes_.data() + start_, held);
    bytes_.Truncate(held);
    start_ = 0;
  }
  return bytes_.Room(count);
}

// The `count` bytes must stand where the last Room pointed. The bytes behind a Ctrl-Z are returned
// as a view into the buffer, so they must be used before it changes.
std::string_view LineChunker::Take(std::size_t count) {
  const std::size_t had = bytes_.size();
  char* const piece = bytes_.data() + had;
  if (ended_) return {piece, count};
  std::string_view after;
  if (const void* z = count != 0 ? std::memchr(piece, kCtrlZ, count) : nullptr) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(z) - piece);
    after = {piece + at + 1, count - at - 1};
    count = at;
    ended_ = true;
  }
  bytes_.Grow(count);
  Settle(had);
  return after;
}

std::string_view LineChunker::Add(std::string_view piece) {
  if (ended_ || piece.empty()) return ended_ ? piece : std::string_view();
  const void* z = std::memchr(piece.data(), kCtrlZ, piece.size());
  // Nothing after a Ctrl-Z is copied: it may be most of the piece.
  const std::size_t count =
      z ? static_cast<std::size_t>(static_cast<const char*>(z) - piece.data()) : piece.size();
  if (count != 0) std::memcpy(Room(count), piece.data(), count);
  // Read after Room, which may have moved the held bytes and so changed the size.
  const std::size_t had = bytes_.size();
  bytes_.Grow(count);
  Settle(had);
  if (z == nullptr) return {};
  ended_ = true;
  return piece.substr(count + 1);
}

// Bytes before `had` are already squeezed, but a run may cross it: "a\0" followed by "\0\0b"
// becomes "a\0b".
void LineChunker::Settle(std::size_t had) {
  const std::string_view bytes = bytes_.view();
  if (had == bytes.size()) return;
  const void* first = std::memchr(bytes.data() + had, '\0', bytes.size() - had);
  if (first == nullptr) return;
  char* const data = bytes_.data();
  std::size_t kept = static_cast<std::size_t>(static_cast<const char*>(first) - bytes.data());
  for (std::size_t at = kept; at < bytes.size(); ++at) {
    const char c = data[at];
    if (c == '\0' && kept != start_ && data[kept - 1] == '\0') continue;
    data[kept++] = c;
  }
  bytes_.Truncate(kept);
}

// Takes the last cut within `most`, else the first one beyond it. With cut LFs at 40, 90 and 120,
// least 10 and most 100 give 91; without the first two, 121.
std::size_t LineChunker::NextCut(std::size_t least, std::size_t most) {
  const std::size_t size = held().size();
  std::size_t lf = LastCutLf(least, std::min(most, size));
  if (lf == kAll && most < size) lf = FirstCutLf(std::max(least, most));
  return lf == kAll ? kAll : lf + 1;
}

std::size_t LineChunker::LastCutLf(std::size_t from, std::size_t to) {
  const std::string_view bytes = held();
  // The last cut of [begin, end), and what that search shows to be clean.
  auto last = [&](std::size_t begin, std::size_t end) {
    if (begin >= end) return kAll;
    const std::size_t cut = FindLastLineCut(bytes.substr(0, end), begin, lf_ends_line_);
    // The LF found stays just outside the clean stretch, so a repeated search meets it at once.
    Clean(cut == std::string_view::npos ? begin : cut, end);
    return cut == std::string_view::npos ? kAll : cut - 1;
  };
  // The stretch known clean is skipped: what lies after it, then what lies before it.
  const std::size_t after = last(std::max(from, clean_to_), to);
  return after != kAll ? after : last(from, std::min(to, clean_from_));
}

std::size_t LineChunker::FirstCutLf(std::size_t from) {
  if (from >= clean_from_ && from < clean_to_) from = clean_to_;
  const std::string_view bytes = held();
  const std::size_t cut = FindLineCut(bytes, from, lf_ends_line_);
  Clean(from, cut == std::string_view::npos ? bytes.size() : cut - 1);
  return cut == std::string_view::npos ? kAll : cut - 1;
}

// Touching stretches merge: 10 to 50 and 50 to 80 become 10 to 80. A gap between two is unsearched
// and must not be covered.
void LineChunker::Clean(std::size_t from, std::size_t to) {
  if (from >= to) return;
  if (from <= clean_to_ && to >= clean_from_ && clean_from_ != clean_to_) {
    clean_from_ = std::min(from, clean_from_);
    clean_to_ = std::max(to, clean_to_);
  } else if (to > clean_to_ || clean_from_ == clean_to_) {
    // Two stretches apart: the later one is kept, as the next bytes come after it.
    clean_from_ = from;
    clean_to_ = to;
  }
}

void LineChunker::Drop(std::size_t count) {
  start_ += count;
  Forget(count);
  if (start_ == bytes_.size()) {
    start_ = 0;
    bytes_.clear();
  }
}

void LineChunker::MoveInto(InputBytes& chunk, std::size_t count) {
  if (start_ != 0) {
    chunk.clear();
    if (count != 0) std::memcpy(chunk.Room(count), held().data(), count);
    chunk.Grow(count);
    return Drop(count);
  }
  // With nothing dropped yet, the whole buffer changes hands and only the rest is copied back,
  // into the chunk's former storage.
  chunk.swap(bytes_);
  const std::size_t rest = chunk.size() - count;
  bytes_.clear();
  if (rest != 0) std::memcpy(bytes_.Room(rest), chunk.data() + count, rest);
  bytes_.Grow(rest);
  chunk.Truncate(count);
  Forget(count);
}

// Dropping 30 turns a clean stretch of 10 to 50 into 0 to 20, and one of 10 to 20 into an empty
// one.
void LineChunker::Forget(std::size_t count) {
  clean_from_ = clean_from_ > count ? clean_from_ - count : 0;
  clean_to_ = clean_to_ > count ? clean_to_ - count : 0;
}

void LineChunker::EndAt(std::size_t count) {
  bytes_.Truncate(start_ + count);
  clean_to_ = std::min(clean_to_, count);
  clean_from_ = std::min(clean_from_, clean_to_);
  ended_ = true;
}

}  // namespace codewash
