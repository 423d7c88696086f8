/*
 * Prepares text for a console that takes UTF-16: one function decodes UTF-8 that arrives in
 * pieces, the other strips colour and style sequences. The decoder keeps a character cut off at
 * the end of a piece in the caller's `pending`, so the same string must be passed with each piece
 * of a stream. The stripper remembers nothing between calls, so a sequence split over two texts
 * stays in.
 */
#include "platform/console_text.h"

#include <cstddef>
#include <utility>

namespace codewash {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// How many bytes a sequence that starts with `lead` has; 0 for a byte no sequence starts with.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, so they count as no lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    // U+1F600 less 0x10000 is 0xF600: its top bits 0x3D give 0xD83D, its low ten bits 0x200 give
    // 0xDE00.
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::u16string Utf16FromUtf8(std::string& pending, std::string_view bytes) {
  std::string text = std::move(pending);
  pending.clear();
  text.append(bytes);
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(lead);
    if (length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    std::size_t have = 1;
    while (have < length && at + have < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[at + have]))) {
      ++have;
    }
    // Only a sequence that is sound so far and runs into the end waits, so at most three bytes are
    // pending.
    if (have < length && at + have == text.size()) {
      pending = text.substr(at);  // the rest comes with the next piece
      break;
    }
    if (have < length) {
      out += kReplacement;
      // The byte that broke the sequence is not skipped, as it may start a character itself.
      at += have;
      continue;
    }
    // The mask drops the length bits of the lead: for three bytes it is 0x0F, so E2 82 AC gives
    // 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are no characters.
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += kReplacement;
    } else {
      AppendUtf16(out, c);
    }
    at += length;
  }
  return out;
}

std::u16string WithoutSgr(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == u'\x1b' && at + 1 < text.size() && text[at + 1] == u'[') {
      std::size_t end = at + 2;
      while (end < text.size() && (text[end] == u';' || (text[end] >= u'0' && text[end] <= u'9'))) {
        ++end;
      }
      // Other sequences, such as a clear screen ending in "J", are copied like plain text.
      if (end < text.size() && text[end] == u'm') {
        at = end + 1;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

}  // namespace codewash
