/*
 * Brings formatted outputs back to plain forms that tests can compare. Markup is taken out, CP437
 * text goes to UTF-8 and back, long lines are broken into screen rows, and ANSI colours become
 * short attribute marks. The functions share no state, and each builds its result in a single pass
 * over the text. Several kinds of input they cannot read leave a marker in the result, where a
 * comparison will show it.
 */
#include "support/format_text.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "codes/format_writer.h"
#include "platform/cp437.h"

namespace codewash {
namespace {

// The PC's colour of an ANSI colour digit.
int PcColour(char digit) {
  // ANSI keeps red in the lowest bit and blue in the third, the PC the other way round, so those
  // two bits change places: 1 becomes 4 and 3 becomes 6, while 0, 2, 5 and 7 stay. The digit must
  // be from 0 to 7.
  constexpr int kPc[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[digit - '0'];
}

}  // namespace

std::string TextOfFormat(OutputFormat format, std::string_view output) {
  std::string text;
  if (format == OutputFormat::kText || format == OutputFormat::kUtf8) return std::string(output);
  if (format == OutputFormat::kAnsi) {
    for (std::size_t k = 0; k < output.size(); ++k) {
      if (output[k] == '\x1b' && k + 1 < output.size() && output[k + 1] == '[') {
        // Moves to the closing m, and the loop's own step goes past it. An escape byte without a
        // bracket after it is kept as text.
        k = output.find('m', k);
        if (k == std::string_view::npos) return text + "<unended escape>";
        continue;
      }
      text.push_back(output[k]);
    }
    return text;
  }
  const std::size_t pre = output.find("<pre");
  // Searching from the tag's start passes over any attributes in it. A missing tag hands npos on,
  // so one check below covers both cases.
  const std::size_t open_end = pre == std::string_view::npos ? pre : output.find('>', pre);
  // A failed run ends the document where it stopped.
  std::size_t close = output.rfind("</pre>");
  if (close == std::string_view::npos) close = output.size();
  if (open_end == std::string_view::npos || close < open_end) return "<no pre>";
  std::string_view body = output.substr(open_end + 1, close - open_end - 1);
  // Only one line feed goes; a second one is a blank first line of the text.
  if (body.starts_with('\n')) body.remove_prefix(1);
  for (std::size_t k = 0; k < body.size(); ++k) {
    if (body[k] == '<') {
      k = body.find('>', k);
      if (k == std::string_view::npos) return text + "<unended tag>";
    } else if (body[k] == '&') {
      const std::size_t end = body.find(';', k);
      const std::string_view entity = body.substr(k, end - k + 1);
      // Just these four names are decoded. Any other entity, a numeric one too, turns into the
      // marker.
      text += entity == "&amp;"    ? "&"
              : entity == "&lt;"   ? "<"
              : entity == "&gt;"   ? ">"
              : entity == "&quot;" ? "\""
                                   : "<unknown entity>";
      k = end;
    } else {
      text.push_back(body[k]);
    }
  }
  return text;
}

std::string TextAsUnicode(std::string_view text) {
  std::string out;
  for (std::size_t from = 0; from < text.size();) {
    // Only the pair ends a line; a CR or LF on its own stays in the stretch that is converted.
    std::size_t end = text.find("\r\n", from);
    if (end == std::string_view::npos) end = text.size();
    AppendCp437AsUtf8(text.substr(from, end - from), out);
    // The last stretch gets a line feed only if a CR LF really closed it, so text without a final
    // line end stays without one.
    if (end < text.size()) out.push_back('\n');
    from = end + 2;
  }
  return out;
}

std::string WrapRows(std::string_view utf8, int columns) {
  if (columns == 0) return std::string(utf8);
  std::string rows;
  int column = 0;
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const char c = utf8[k];
    // A character is its first byte and the continuation bytes after it.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {
      rows.push_back(c);
      continue;
    }
    if (c == '\n') {
      rows.push_back(c);
      column = 0;
      continue;
    }
    // The row is broken only when another character arrives. With 3 columns, abcd becomes abc and
    // d, but abc with a line feed after it makes no empty row, because the line feed is handled
    // above.
    if (column == columns) {
      rows.push_back('\n');
      column = 0;
    }
    rows.push_back(c);
    if (c == '\t') {
      // A TAB takes at least one cell: from column 8 it goes on to 16, or stops at 10 in a row of
      // 10. The next character then starts a new row.
      do ++column;
      while (column % 8 != 0 && column < columns);
    } else {
      ++column;
    }
  }
  return rows;
}

std::string UnicodeAsText(std::string_view utf8) {
  // The transparent comparison lets find take a string_view without building a string for each
  // character.
  std::map<std::string, char, std::less<>> bytes;
  // Counting down means that if two bytes had the same UTF-8 form, the lower one would be kept.
  // Byte 0 has no entry.
  for (int b = 255; b >= 1; --b)
    bytes[std::string(Cp437ToUtf8(static_cast<std::uint8_t>(b)))] = static_cast<char>(b);
  std::string text;
  for (std::size_t at = 0; at < utf8.size();) {
    if (utf8[at] == '\n' || utf8[at] == '\t') {
      // Line feeds and TABs are settled before the lookup, since the table is meant for the
      // characters that bytes are shown as.
      text += utf8[at] == '\n' ? "\r\n" : "\t";
      ++at;
      continue;
    }
    // UTF-8 tells a character's length by its first byte.
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = utf8.substr(at, size);
    const auto found = bytes.find(character);
    if (found != bytes.end()) {
      text += found->second;
    } else {
      char shown[16];
      std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(lead));
      text += shown;
    }
    at += size;
  }
  return text;
}

std::string DescribeAnsi(std::string_view output) {
  std::string out;
  int shown = 0x07;
  for (std::size_t k = 0; k < output.size(); ++k) {
    // Every line starts again in 07, so a colour set anew on the next line is marked again even if
    // it is the same.
    if (output[k] == '\n') shown = 0x07;
    if (output[k] != '\x1b') {
      out.push_back(output[k]);
      continue;
    }
    const std::size_t end = output.find('m', k);
    const std::string_view codes = output.substr(k + 2, end - k - 2);
    // Each sequence is read from 07 and not from the colour in force, so it must give the whole
    // attribute. 1;33;44 makes the foreground 8, then 14, and the background 1, which is shown as
    // 1E.
    int fg = 7, bg = 0;
    // The loop also runs once for an empty list, which matches nothing and so leaves 07.
    for (std::size_t from = 0; from <= codes.size();) {
      std::size_t next = codes.find(';', from);
      if (next == std::string_view::npos) next = codes.size();
      const std::string_view code = codes.substr(from, next - from);
      if (code == "0") fg = 7, bg = 0;
      if (code == "1") fg |= 8;
      if (code == "5") bg |= 8;
      // The bright bit is kept, so 1 may stand before the colour; the background does the same
      // with 5.
      if (code.size() == 2 && code[0] == '3') fg = (fg & 8) | PcColour(code[1]);
      if (code.size() == 2 && code[0] == '4') bg = (bg & 8) | PcColour(code[1]);
      // 100 to 107 are the bright backgrounds: 104 gives 8 with 1, which is 9.
      if (code.size() == 3 && code.starts_with("10")) bg = 8 | PcColour(code[2]);
      from = next + 1;
    }
    k = end;
    const int attribute = bg << 4 | fg;
    // The reset at a line end shows nothing.
    if (attribute == shown ||
        (attribute == 0x07 && k + 1 < output.size() && output[k + 1] == '\n')) {
      continue;
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out.append("{").append(1, kHex[attribute >> 4]).append(1, kHex[attribute & 15]).append("}");
    shown = attribute;
  }
  return out;
}

}  // namespace codewash
