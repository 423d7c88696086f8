#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace codewash {

/// What takes the place of a code that only the --all-codes pass knows.
enum class ExtendedRule : std::uint8_t {
  kRemoved,      // deleted, a width suffix with it
  kSample,       // a fixed text
  kClock,        // the clock value of the code-table entry `entry`, as the walk computes it
  kOptionText,   // the sample file name on a line that mentions a transfer, else nothing
  kFirstInLine,  // deleted when it stands at the very start of the line, else left as text
};

/// How a code of the --all-codes pass is written in a line.
enum class ExtendedForm : std::uint8_t {
  kColour,  // "@X" and two capital hexadecimal digits
  kBare,    // "@NAME@"
  kWidth,   // "@NAME:" 1 to 3 digits (0 to 255), an optional C, R or T, "@"
};

/// One code of the --all-codes pass. `code` is written as a reference lists it: "@X19",
/// "@NUMCALLS@", or "@USER:w@" for every width form of a name.
struct ExtendedCode {
  std::string_view code;
  ExtendedRule rule = ExtendedRule::kRemoved;
  std::string_view value = {};  // the text of a sample, before any width formatting
  std::uint16_t entry = 0;      // the code-table entry the value follows; 0 for none
};

/// The 169 codes the --all-codes pass knows, in the order it tries them: the 30 colour
/// codes no table entry holds, the 38 macros the table lacks, then the width forms of every
/// value and action macro but ENV=, DELAY, POS and HANGUP. None is a code of the table.
std::span<const ExtendedCode> ExtendedCodes();

/// The form of a code as ExtendedCodes writes it.
ExtendedForm FormOf(const ExtendedCode& code);
/// The name of a code as ExtendedCodes writes it: "X19", "NUMCALLS", "USER".
std::string_view NameOf(const ExtendedCode& code);

/// The colour code "@X" `first` `second`, if the pass knows it; else null. Capitals only.
const ExtendedCode* FindExtendedColour(char first, char second);
/// The bare or width code of `name` (capitals, no "@"), if the pass knows it; else null.
const ExtendedCode* FindExtendedMacro(ExtendedForm form, std::string_view name);

/// The longest name of a macro the pass knows, "LASTCALLERSYSTEM".
inline constexpr std::size_t kLongestExtendedName = 16;

}  // namespace codewash
