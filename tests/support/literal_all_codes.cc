/*
 * Expands the extended "@" codes of one line by brute force. LiteralApplyAllCodes walks the line
 * once; at an "@" it asks Matches about the codes in table order, gets the text from Value, pads
 * or cuts it with Fit and goes on behind the code. Matches hands the width suffix to Fit through a
 * Field. Macros of the main table are worked out by LiteralRewriteLine.
 */
#include "support/literal_all_codes.h"

#include <string_view>

#include "codes/code_table.h"
#include "codes/extended_codes.h"
#include "strings/text.h"
#include "support/literal_rewrite.h"

namespace codewash {
namespace {

constexpr std::size_t npos = std::string::npos;

struct Field {
  int width = -1;  // -1: no width suffix
  char letter = 0;
};

// Whether `code` is written in `line` at `at`; `*end` is then the place behind it.
bool Matches(const std::string& line, std::size_t at, const ExtendedCode& code, std::size_t* end,
             Field* field) {
  const std::string text(code.code);
  switch (FormOf(code)) {
    case ExtendedForm::kColour:
    case ExtendedForm::kBare:
      if (line.compare(at, text.size(), text) != 0) return false;
      if (code.rule == ExtendedRule::kFirstInLine && at != 0) return false;
      *end = at + text.size();
      return true;
    case ExtendedForm::kWidth:
      break;
  }
  // Reads "@NAME:", one to three digits, an optional C, R or T, and the closing "@".
  const std::string prefix = "@" + std::string(NameOf(code)) + ":";
  if (line.compare(at, prefix.size(), prefix) != 0) return false;
  std::size_t next = at + prefix.size();
  std::string digits;
  while (next < line.size() && line[next] >= '0' && line[next] <= '9') digits += line[next++];
  // The length is tested before the conversion, so a long run of digits cannot overflow stoi. 255
  // is accepted, 256 is not.
  if (digits.empty() || digits.size() > 3 || std::stoi(digits) > 255) return false;
  field->width = std::stoi(digits);
  field->letter = 0;
  if (next < line.size() && std::string_view("CRT").find(line[next]) != npos) {
    field->letter = line[next++];
  }
  if (next >= line.size() || line[next] != '@') return false;
  *end = next + 1;
  return true;
}

std::string Value(LineContext& context, const ExtendedCode& code, const std::string& line) {
  switch (code.rule) {
    case ExtendedRule::kRemoved:
    case ExtendedRule::kFirstInLine:
      return "";
    case ExtendedRule::kOptionText: {
      // The words are looked for in the whole line, in either case, not just near the code.
      const std::string capitals = UpperCase(line);
      const bool transfer = capitals.find("PROT") != npos || capitals.find("DOWNL") != npos ||
                            capitals.find("TRANS") != npos;
      return transfer ? "DEMOBETA.ZIP" : "";
    }
    case ExtendedRule::kSample:
    case ExtendedRule::kClock:
      break;
  }
  if (code.entry == 0) return std::string(code.value);
  // A macro of the table shows in its field what the walk makes of it alone.
  std::string bare = "@" + std::string(NameOf(code)) + "@";
  LiteralRewriteLine(context, bare);
  return bare;
}

std::string Fit(const std::string& value, const Field& field) {
  // An empty value stays empty: it is not padded out to the width.
  if (field.width < 0 || value.empty()) return value;
  const std::size_t width = static_cast<std::size_t>(field.width);
  // T is the one letter that cuts: "ABCDEF" in width 4 becomes "ABCD". With another letter or
  // none, a value that is too long stays whole.
  if (field.letter == 'T') {
    const std::string cut = value.substr(0, width);
    return cut + std::string(width - cut.size(), ' ');
  }
  if (value.size() >= width) return value;
  const std::size_t blanks = width - value.size();
  // When centring, an odd blank goes to the right: five characters in width 10 get 2 blanks before
  // and 3 after.
  const std::size_t left = field.letter == 'R' ? blanks : field.letter == 'C' ? blanks / 2 : 0;
  return std::string(left, ' ') + value + std::string(blanks - left, ' ');
}

}  // namespace

void LiteralApplyAllCodes(LineContext& context, std::string& line) {
  if (line == "DELETE LINE") return;
  const std::string in = line;
  std::string out;
  std::size_t at = 0;
  while (at < in.size()) {
    bool found = false;
    if (in[at] == '@') {
      for (const ExtendedCode& code : ExtendedCodes()) {
        std::size_t end = 0;
        Field field;
        if (!Matches(in, at, code, &end, &field)) continue;
        // Matching reads the untouched copy, so codes inside an inserted value are not expanded
        // again.
        out += Fit(Value(context, code, in), field);
        at = end;
        found = true;
        break;
      }
    }
    if (!found) out += in[at++];
  }
  line = out;
}

}  // namespace codewash
