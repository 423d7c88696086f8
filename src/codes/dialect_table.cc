#include "codes/dialect_table.h"

#include <array>

namespace codewash {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

constexpr std::array<bool, 256> Triggers(std::string_view bytes) {
  std::array<bool, 256> triggers{};
  for (const char c : bytes) triggers[static_cast<unsigned char>(c)] = true;
  return triggers;
}

constexpr std::array<char, 4> TriggerBytes(std::string_view bytes) {
  std::array<char, 4> four{};
  for (std::size_t k = 0; k < four.size(); ++k) four[k] = bytes[k % bytes.size()];
  return four;
}

int Foreground(Attribute a) { return a & 0x0F; }
int Background(Attribute a) { return (a >> 4) & 7; }
bool HighBackground(Attribute a) { return (a & 0x80) != 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The two bytes after `at`, when both are text.
bool TwoFollow(std::string_view text, std::size_t at) { return at + 2 < text.size(); }

// "@X" and two hexadecimal digits, as PCBoard reads a colour; either case, since breaking a
// code that is none shows nothing.
bool IsAtXCode(std::string_view text, std::size_t at) {
  return text[at] == '@' && at + 3 < text.size() && (text[at + 1] == 'X' || text[at + 1] == 'x') &&
         IsHex(text[at + 2]) && IsHex(text[at + 3]);
}

// --- pipe: "|" and two decimal digits; the pair, foreground then background, at each change.

char* WritePipeNumber(int number, char* out) {
  *out++ = '|';
  *out++ = static_cast<char>('0' + number / 10);
  *out++ = static_cast<char>('0' + number % 10);
  return out;
}

char* WritePipeWhole(Attribute a, char* out) {
  out = WritePipeNumber(Foreground(a), out);
  return WritePipeNumber((HighBackground(a) ? 24 : 16) + Background(a), out);
}

char* WritePipeChange(Attribute, Attribute to, char* out) { return WritePipeWhole(to, out); }

// A colour ("|07"), a display code ("|UH", "|CR") or a formatting code ("|$C20").
LookAlike FindPipeLookAlike(std::string_view text, std::size_t at) {
  if (text[at] != '|') return LookAlike::kNone;
  if (at + 1 < text.size() && text[at + 1] == '$') return LookAlike::kBroken;
  if (!TwoFollow(text, at)) return LookAlike::kNone;
  const char a = text[at + 1], b = text[at + 2];
  return (IsDigit(a) || IsCapital(a)) && (IsDigit(b) || IsCapital(b)) ? LookAlike::kBroken
                                                                      : LookAlike::kNone;
}

std::string_view NoEscape(char) { return {}; }

// --- ctrl-a: Ctrl-A and one letter. Colour letters set the low three foreground bits, digits
// the background; "H" and "I" only set the high bits, so turning one off takes "N", normal.

// The PC numbers its colours blue 1, red 4; the letters and background digits go as ANSI's.
constexpr std::array<char, 8> kCtrlALetter = {'K', 'B', 'G', 'C', 'R', 'M', 'Y', 'W'};
constexpr std::array<char, 8> kCtrlADigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

char* WriteCtrlA(char operand, char* out) {
  *out++ = '\x01';
  *out++ = operand;
  return out;
}

// From `from` to `to` when no high bit needs turning off. A colour letter or a background
// digit is followed by the high bit it may have cleared on boards that clear it.
char* WriteCtrlAUp(Attribute from, Attribute to, char* out) {
  const bool fore = (from & 0x07) != (to & 0x07), back = Background(from) != Background(to);
  if (fore) out = WriteCtrlA(kCtrlALetter[to & 0x07], out);
  if ((to & 0x08) != 0 && (fore || (from & 0x08) == 0)) out = WriteCtrlA('H', out);
  if (back) out = WriteCtrlA(kCtrlADigit[Background(to)], out);
  if (HighBackground(to) && (back || !HighBackground(from))) out = WriteCtrlA('I', out);
  return out;
}

char* WriteCtrlAWhole(Attribute a, char* out) {
  out = WriteCtrlA('N', out);
  return a != kPlainAttribute ? WriteCtrlAUp(kPlainAttribute, a, out) : out;
}

char* WriteCtrlAChange(Attribute from, Attribute to, char* out) {
  const bool bit_off = (from & ~to & 0x88) != 0;
  return bit_off ? WriteCtrlAWhole(to, out) : WriteCtrlAUp(from, to, out);
}

// A Ctrl-A of the text has its escape; the board also reads PCBoard's "@X1F", the pipe colours
// "|07" and WWIV's Ctrl-C and a digit when its extra attribute codes are on.
LookAlike FindCtrlALookAlike(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (c == '\x01') return LookAlike::kEscaped;
  if (c == '@') return IsAtXCode(text, at) ? LookAlike::kBroken : LookAlike::kNone;
  if (c == '|' && TwoFollow(text, at) && IsDigit(text[at + 1]) && IsDigit(text[at + 2])) {
    return LookAlike::kBroken;
  }
  if (c == '\x03' && at + 1 < text.size() && IsDigit(text[at + 1])) return LookAlike::kBroken;
  return LookAlike::kNone;
}

std::string_view EscapeCtrlA(char) {
  return "\x01"
         "A";
}

// --- pcboard: "@X", background digit, foreground digit.

char* WritePcboardWhole(Attribute a, char* out) {
  *out++ = '@';
  *out++ = 'X';
  *out++ = kHexDigits[a >> 4];
  *out++ = kHexDigits[a & 0x0F];
  return out;
}

char* WritePcboardChange(Attribute, Attribute to, char* out) { return WritePcboardWhole(to, out); }

LookAlike FindPcboardLookAlike(std::string_view text, std::size_t at) {
  return text[at] == '@' && IsAtXCode(text, at) ? LookAlike::kBroken : LookAlike::kNone;
}

// Mystic's display codes: "BN", the BBS name from its configuration.
constexpr MacroMapping kPipeMacros[] = {{"@BOARDNAME@", "|BN"}};
// Synchronet's Ctrl-A "D" and "T" show the system date and time.
constexpr MacroMapping kCtrlAMacros[] = {
    {"@SYSDATE@",
     "\x01"
     "D"},
    {"@SYSTIME@",
     "\x01"
     "T"},
};

constexpr DialectTable kPipe = {
    Triggers("|"),    Triggers("|@"),    TriggerBytes("|"), TriggerBytes("|@"),
    WritePipeChange,  WritePipeWhole,    FindPipeLookAlike, NoEscape,
    kPipeMacros,
};
constexpr DialectTable kCtrlA = {
    Triggers("\x01\x03@|"),     Triggers("\x01\x03@|"), TriggerBytes("\x01\x03@|"),
    TriggerBytes("\x01\x03@|"), WriteCtrlAChange,       WriteCtrlAWhole,
    FindCtrlALookAlike,         EscapeCtrlA,            kCtrlAMacros,
};
constexpr DialectTable kPcboard = {
    Triggers("@"),      Triggers("@"),
    TriggerBytes("@"),  TriggerBytes("@"),
    WritePcboardChange, WritePcboardWhole,
    FindPcboardLookAlike, NoEscape,
    {},
};

}  // namespace

const DialectTable& DialectTableOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::kCtrlA:
      return kCtrlA;
    case OutputFormat::kPcboard:
      return kPcboard;
    default:
      return kPipe;
  }
}

const MacroMapping* MappedMacroAt(const DialectTable& table, std::string_view text,
                                  std::size_t at) {
  if (text[at] != '@') return nullptr;
  const std::string_view rest = text.substr(at);
  for (const MacroMapping& mapping : table.macros) {
    if (rest.starts_with(mapping.macro)) return &mapping;
  }
  return nullptr;
}

}  // namespace codewash
