// Writes docs/codes.md, the reference of every @-code the program knows, from the code table
// and the table of the --all-codes pass themselves, so the page cannot drift from what a run
// does. Usage: codewash_codes [OUTPUT] (standard output without one). Exits 1 when a code of
// the table has no description here.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "codes/code_table.h"
#include "codes/extended_codes.h"

namespace codewash {
namespace {

struct Described {
  std::string_view compare;
  std::string_view becomes;
};

// What the clock and special codes become: their rules are code, not data in the table.
constexpr Described kDescriptions[] = {
    {"@ENV=",
     "`@ENV=NAME@` becomes the value of the environment variable NAME, up to its first `=`, "
     "in capitals, without surrounding blanks; empty when NAME is not set"},
    {"| UPLOADED BY:",
     "a line that begins with `| Uploaded by:` (in this case) is dropped; the text in capitals "
     "is removed from any other line"},
    {"@SYSTIME@", "the time of day, `HH:MM`"},
    {"@SYSDATE@", "today's date, `MM-DD-YY`"},
    {"@EXPDATE@", "today's date, `MM-DD-YY` (the sample expiry date)"},
    {"@DELAY:@",
     "`@DELAY:NN@`: the ten characters from its `@` become 11 blanks (first code of the line "
     "only; fewer than ten characters left fails with code 5)"},
    {"@INCONF:@",
     "`@INCONF@` becomes `TOBES-PLACE Conference`, and so does `@INCONF:@` in a line that "
     "holds `@INCONF@`; otherwise `@INCONF:@` is removed"},
    {"@OPTEXT@",
     "`DEMOBETA.ZIP` in a line that mentions PROT, DOWNL or TRANS (any case); otherwise "
     "removed"},
    {"@PWXDATE@", "`12-27-` and the current two-digit year"},
    {"@PWXDAYS@", "the number of days between 27 December of this year and today"},
    {"@LOGDATE@", "today's date, `MM-DD-YY`"},
    {"@LOGTIME@", "the time of day, `HH:MM`"},
    {"@EXPDAYS@", "a day count from the sample expiry date to today"},
    {"|",
     "in a line that begins with a bar (after blanks), every bar becomes a blank; in any "
     "other line every bar is removed"},
    {"@POS:",
     "`@POS:NN@`: blanks up to column NN, so the text after the code starts there (a column "
     "left of the code fails with code 5)"},
};

std::string_view Kind(const CodeEntry& entry) {
  switch (entry.rule) {
    case CodeRule::kRemoved:
      return entry.compare.view().starts_with("@X") ? "colour" : "removed";
    case CodeRule::kSample:
      return "sample";
    case CodeRule::kClock:
      return "clock";
    case CodeRule::kSpecial:
      return "special";
  }
  return "";
}

// Markdown tables end a cell at a bar, even inside a code span.
std::string Cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// A code span that keeps leading and trailing blanks visible.
std::string Code(std::string_view text) { return "`" + Cell(text) + "`"; }

// The codes only the --all-codes pass knows, from its own table, in the order it tries them.
void WriteExtended(std::ostream& out) {
  out << "\n## Codes of `--all-codes` only\n\n"
         "With `--all-codes`, one more scan runs over each line after the entries above and "
         "knows these "
      << ExtendedCodes().size()
      << " codes besides; without the option they stay in the line. `@NAME:w@` stands for "
         "every width form of the name: `:`, a width of 0 to 255 in one to three digits, an "
         "optional `C` (centred), `R` (right-justified) or `T` (cut to the width), and `@`. The "
         "value is padded with blanks to the width; without `T` a longer value is shown whole, "
         "and an empty value shows nothing. Text the scan puts in is not scanned again.\n\n"
         "| code | kind | becomes |\n"
         "|------|------|---------|\n";
  const CodeTable& table = FixedCodeTable();
  for (const ExtendedCode& code : ExtendedCodes()) {
    const bool width = FormOf(code) == ExtendedForm::kWidth;
    std::string kind, becomes;
    switch (code.rule) {
      case ExtendedRule::kRemoved:
        kind = FormOf(code) == ExtendedForm::kColour ? "colour" : "removed";
        becomes = width ? "(removed with its suffix)" : "(removed)";
        break;
      case ExtendedRule::kSample:
        kind = "sample";
        becomes = "`\"" + Cell(code.value) + "\"`";
        break;
      case ExtendedRule::kClock:
        kind = "clock";
        becomes = "as " + Code(table[code.entry].compare.view());
        break;
      case ExtendedRule::kOptionText:
        kind = "special";
        becomes = "as " + Code(table[code.entry].compare.view());
        break;
      case ExtendedRule::kFirstInLine:
        kind = "removed";
        becomes = "(removed at the start of a line; elsewhere it stays)";
        break;
    }
    if (width && code.rule != ExtendedRule::kRemoved) becomes += ", in its field";
    out << "| " << Code(code.code) << " | " << kind << ", `--all-codes` only | " << becomes
        << " |\n";
  }
}

bool Write(std::ostream& out) {
  const CodeTable& table = FixedCodeTable();
  out << "# The @-codes Codewash knows\n\n"
         "<!-- Written by the codewash_codes program from the code table; do not edit. -->\n\n"
         "Codewash applies these "
      << CodeTable::kLast - CodeTable::kFirst + 1
      << " entries to a line in this order. A code is found exactly as written below, "
         "capitals and all; the entries shown in small letters are found only when written "
         "in capitals (`@ALIAS@`, not `@alias@`). A code in no entry stays in the line, "
         "unless `--all-codes` is given.\n\n"
         "Kinds: *colour* and *removed* codes are deleted; a *sample* code becomes the fixed "
         "example value shown; a *clock* code becomes a value from today's date and time; a "
         "*special* code follows the rule described.\n\n"
         "| # | code | kind | becomes |\n"
         "|--:|------|------|---------|\n";
  bool complete = true;
  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    const CodeEntry& entry = table[i];
    std::string becomes;
    switch (entry.rule) {
      case CodeRule::kRemoved:
        becomes = "(removed)";
        break;
      case CodeRule::kSample:
        becomes = "`\"" + Cell(entry.sample) + "\"`";
        break;
      case CodeRule::kClock:
      case CodeRule::kSpecial:
        for (const Described& described : kDescriptions) {
          if (described.compare == entry.compare.view()) becomes = Cell(described.becomes);
        }
        if (becomes.empty()) {
          std::cerr << "codewash_codes: no description for entry " << i << "\n";
          complete = false;
        }
        break;
    }
    out << "| " << i << " | " << Code(entry.stored.view()) << " | " << Kind(entry) << " | "
        << becomes << " |\n";
  }
  WriteExtended(out);
  return complete;
}

int Main(int argc, char** argv) {
  std::ostringstream text;
  if (!Write(text)) return 1;
  if (argc < 2) {
    std::cout << text.str();
    return std::cout ? 0 : 1;
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << text.str();
  return file ? 0 : 1;
}

}  // namespace
}  // namespace codewash

int main(int argc, char** argv) { return codewash::Main(argc, argv); }
