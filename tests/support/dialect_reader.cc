// The boards' readings of their codes, from their published tables.
#include "support/dialect_reader.h"

#include <cctype>

#include "codes/format_writer.h"

namespace codewash {
namespace {

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Renegade-style pipe codes: "|" and two digits, 00-15 the foreground, 16-23 the background,
// 24-31 the background with the high bit. Anything else after a bar is text.
std::size_t ReadPipeCode(std::string_view line, std::size_t at, Attribute& a, std::string&) {
  if (line[at] != '|' || at + 2 >= line.size()) return 0;
  const int tens = Digit(line[at + 1]), ones = Digit(line[at + 2]);
  if (tens < 0 || ones < 0 || tens * 10 + ones > 31) return 0;
  const int code = tens * 10 + ones;
  if (code < 16) {
    a = static_cast<Attribute>((a & 0xF0) | code);
  } else {
    a = static_cast<Attribute>((a & 0x0F) | ((code - 16) % 8) << 4 | (code >= 24 ? 0x80 : 0));
  }
  return 3;
}

// PCBoard's "@X" and two hexadecimal digits, background then foreground.
std::size_t ReadPcboardCode(std::string_view line, std::size_t at, Attribute& a, std::string&) {
  if (line.substr(at, 2) != "@X" || at + 3 >= line.size()) return 0;
  const int back = HexDigit(line[at + 2]), fore = HexDigit(line[at + 3]);
  if (back < 0 || fore < 0) return 0;
  a = static_cast<Attribute>(back << 4 | fore);
  return 4;
}

}  // namespace

ReadCode PipeReader() { return ReadPipeCode; }
ReadCode PcboardReader() { return ReadPcboardCode; }

// Synchronet's Ctrl-A codes, case-insensitive: N normal; K R G Y B M C W the foreground
// colour; H high intensity; I blink; 0-7 the background (black, red, green, yellow, blue,
// magenta, cyan, white); A a Ctrl-A of the text. `clearing` reads a colour as a board that
// also clears the high bit it shares a nibble with would.
ReadCode CtrlAReader(bool clearing) {
  return [clearing](std::string_view line, std::size_t at, Attribute& a,
                    std::string& text) -> std::size_t {
    if (line[at] != '\x01' || at + 1 >= line.size()) return 0;
    constexpr std::string_view kLetters = "KBGCRMYW";  // by the PC's colour numbers
    constexpr std::string_view kDigits = "04261537";
    const char operand = static_cast<char>(std::toupper(static_cast<unsigned char>(line[at + 1])));
    if (operand == 'A') {
      text = "\x01";
    } else if (operand == 'N') {
      a = kPlainAttribute;
    } else if (operand == 'H') {
      a |= 0x08;
    } else if (operand == 'I') {
      a |= 0x80;
    } else if (const std::size_t colour = kLetters.find(operand); colour != kLetters.npos) {
      a = static_cast<Attribute>((a & (clearing ? 0xF0 : 0xF8)) | colour);
    } else if (const std::size_t back = kDigits.find(operand); back != kDigits.npos) {
      a = static_cast<Attribute>((a & (clearing ? 0x0F : 0x8F)) | back << 4);
    }
    return 2;
  };
}

// Reads a dialect file line by line, the attribute carried over line ends from grey at the
// start; what follows the last line end (the closing codes) shows nothing.
BoardScreen ReadBack(std::string_view file, const ReadCode& read_code) {
  BoardScreen screen;
  Attribute attribute = kPlainAttribute;
  for (std::size_t end; (end = file.find("\r\n")) != std::string_view::npos;
       file.remove_prefix(end + 2)) {
    const std::string_view line = file.substr(0, end);
    BoardLine shown;
    for (std::size_t at = 0; at < line.size();) {
      std::string text;
      const std::size_t taken = read_code(line, at, attribute, text);
      if (taken == 0) text = line.substr(at, 1);
      for (const char c : text) {
        AddRun(shown.runs, shown.text.size(), attribute);
        shown.text.push_back(c);
      }
      at += taken == 0 ? 1 : taken;
    }
    screen.push_back(std::move(shown));
  }
  return screen;
}

std::string AsHtmlFragment(const BoardScreen& screen, bool ice) {
  FormatWriter writer{OutputFormat::kHtmlFragment, ice};
  std::string out;
  writer.AppendStart("", out);
  for (const BoardLine& shown : screen) writer.AppendLine(shown.text, shown.runs, out);
  writer.AppendEnd(out);
  return out;
}

}  // namespace codewash
