#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace codewash {

/// Input bytes held for rewriting. Growing it leaves the new bytes as they are, for a read to
/// fill: a string would first fill them with zeros, a pass over every byte of the input.
class InputBytes {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  char* data() { return data_.get(); }
  void clear() { size_ = 0; }
  void Truncate(std::size_t size) { size_ = size; }
  void swap(InputBytes& other) noexcept;
  /// Room for `count` more bytes at the end, for Grow to take in once they are filled.
  char* Room(std::size_t count);
  void Grow(std::size_t count) { size_ += count; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

/// The input as the program reads it, gathered from pieces of any size and handed on in
/// chunks that end where a line starts as a file's first line does (FindLineCut). The first
/// Ctrl-Z ends the input, and a run of NULs is kept as one NUL: the line split drops them
/// all, so a run costs no memory however long it is. One NUL stays, as it still keeps a CR
/// from the LF after it, and a run at the end of the input is still a line.
///
/// Each byte is searched for a cut once, whatever the pieces: the chunker remembers a stretch
/// of the held bytes known to hold no cut. A cut is judged by the two bytes before its LF,
/// which were in hand when the LF came, so the stretch needs no margin at its end.
class LineChunker {
 public:
  explicit LineChunker(bool lf_ends_line) : lf_ends_line_(lf_ends_line) {}

  /// Room to read a piece of up to `count` bytes into, for Take.
  char* Room(std::size_t count);
  /// Takes in the first `count` bytes of the room; returns the bytes after the Ctrl-Z that
  /// ends the input in them (empty when none; all of them once the input has ended), valid
  /// until the next Room.
  std::string_view Take(std::size_t count);
  /// Takes in a copy of `piece`; returns the bytes of it after the Ctrl-Z that ends the
  /// input, all of them once the input has ended.
  std::string_view Add(std::string_view piece);
  /// True once a Ctrl-Z has ended the input.
  bool ended() const { return ended_; }

  /// The bytes held, from the first not handed on.
  std::string_view held() const { return bytes_.view().substr(start_); }
  /// Where the next chunk may end: the last cut of held() whose LF is at or after `least`
  /// and before `most`; failing that, the first cut whose LF is at or after `most`. npos
  /// when there is none.
  std::size_t NextCut(std::size_t least, std::size_t most = kAll);
  /// Hands on the first `count` held bytes: a cut, or all. Their view in held() stays valid
  /// until the next Room.
  void Drop(std::size_t count);
  /// Hands on the first `count` held bytes into `chunk`, whose buffer is reused: when they
  /// start the buffer, by exchanging buffers, so that only the rest is copied.
  void MoveInto(InputBytes& chunk, std::size_t count);
  /// Keeps only the first `count` held bytes, and ends the input.
  void EndAt(std::size_t count);

  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

 private:
  void Settle(std::size_t had);
  std::size_t LastCutLf(std::size_t from, std::size_t to);
  std::size_t FirstCutLf(std::size_t from);
  void Clean(std::size_t from, std::size_t to);
  void Forget(std::size_t count);  // the first `count` held bytes are gone

  const bool lf_ends_line_;
  InputBytes bytes_;
  std::size_t start_ = 0;  // the first byte not handed on
  // Offsets in held(): no LF of [clean_from_, clean_to_) ends a cut.
  std::size_t clean_from_ = 0, clean_to_ = 0;
  bool ended_ = false;
};

}  // namespace codewash
