/*
 * Keeps a line as a doubly linked list whose links are indexes into one vector, between two empty
 * sentinel entries. An id is such an index; entries are unlinked but never erased, so ids stay
 * valid. Only views are stored, so the text behind them must outlive the list.
 */
#include "strip/line_pieces.h"

#include <algorithm>

namespace codewash {

LinePieces::LinePieces() : pieces_{{{}, -1, kTail}, {{}, kHead, -1}} {}

int LinePieces::Append(std::string_view text) {
  const int id = static_cast<int>(pieces_.size());
  const int last = pieces_[kTail].prev;
  pieces_.push_back({text, last, kTail});
  pieces_[last].next = id;
  pieces_[kTail].prev = id;
  return id;
}

void LinePieces::Set(int id, std::string_view text) {
  Piece& piece = pieces_[id];
  piece.text = text;
  if (!text.empty()) return;
  // The piece keeps its links, so its neighbours can still be read from it.
  pieces_[piece.prev].next = piece.next;
  pieces_[piece.next].prev = piece.prev;
}

std::size_t LinePieces::Before(int id, char* out) const {
  char reversed[kReach];
  std::size_t got = 0;
  // Walking back yields the bytes last first, hence the reversal at the end: with "abcd" and
  // "efghij" before the piece, seven bytes are gathered as "jihgfed" and come out as "defghij".
  for (int at = pieces_[id].prev; at != kHead && got < kReach; at = pieces_[at].prev) {
    const std::string_view text = pieces_[at].text;
    for (std::size_t k = text.size(); k > 0 && got < kReach; --k) reversed[got++] = text[k - 1];
  }
  std::reverse_copy(reversed, reversed + got, out);
  return got;
}

std::size_t LinePieces::After(int id, char* out) const {
  std::size_t got = 0;
  for (int at = pieces_[id].next; at != kTail && got < kReach; at = pieces_[at].next) {
    const std::string_view text = pieces_[at].text;
    const std::size_t take = std::min(kReach - got, text.size());
    text.copy(out + got, take);
    got += take;
  }
  return got;
}

std::string LinePieces::Join() const {
  std::string line;
  for (int at = pieces_[kHead].next; at != kTail; at = pieces_[at].next) line += pieces_[at].text;
  return line;
}

}  // namespace codewash
