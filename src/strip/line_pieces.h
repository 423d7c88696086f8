#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// A line held as a list of non-empty pieces, each a view of text kept elsewhere, so that a
/// piece can be given a new text in constant time. Joining them gives the line.
class LinePieces {
 public:
  /// How far the edge views reach beyond a piece.
  static constexpr std::size_t kReach = 7;

  LinePieces();

  /// Adds a piece at the end; returns its id.
  int Append(std::string_view text);
  /// Gives piece `id` a new text; an empty text takes the piece out of the list for good.
  void Set(int id, std::string_view text);
  std::string_view Text(int id) const { return pieces_[id].text; }

  /// Copies up to kReach bytes of the line just before piece `id` to `out`; returns how many.
  /// Piece `id` may have just been taken out; its neighbours then are those it had.
  std::size_t Before(int id, char* out) const;
  /// Copies up to kReach bytes of the line just after piece `id` to `out`; returns how many.
  std::size_t After(int id, char* out) const;

  /// The whole line.
  std::string Join() const;

 private:
  static constexpr int kHead = 0, kTail = 1;
  struct Piece {
    std::string_view text;
    int prev, next;
  };
  std::vector<Piece> pieces_;
};

}  // namespace codewash
