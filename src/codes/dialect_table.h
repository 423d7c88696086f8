#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "codes/colour_reading.h"
#include "strings/output_format.h"

namespace codewash {

/// What a board would read as a code in the text of a line, found at one byte.
enum class LookAlike {
  kNone,     // the byte is text to the board
  kEscaped,  // the board has an escape for it, written instead of the byte
  kBroken,   // no escape: the attribute in force is written again right after the byte, which
             // the board reads as no change and which parts the look-alike
};

/// A PCBoard macro as written and the board's own code for the same value.
struct MacroMapping {
  std::string_view macro;
  std::string_view code;
};

/// The most bytes a change of attribute takes in any dialect.
inline constexpr std::size_t kLongestDialectCode = 10;

/// One board's dialect: its codes for each attribute change and its look-alikes.
struct DialectTable {
  /// The bytes that may start a look-alike, and with them the "@" of a mapped macro.
  std::array<bool, 256> triggers, triggers_mapped;
  /// The same bytes, four of them, repeated where there are fewer, for a search sixteen
  /// bytes at a time.
  std::array<char, 4> trigger_bytes, trigger_bytes_mapped;
  /// Writes the codes that take the board's attribute from `from` to `to` (they differ) at
  /// `out`, at most kLongestDialectCode bytes, and returns their end.
  char* (*write_change)(Attribute from, Attribute to, char* out);
  /// Writes the codes that state `attribute` whole, from any attribute at all, as above.
  char* (*write_whole)(Attribute attribute, char* out);
  /// Whether the byte at `at` in `text` starts what the board reads as a code. `text` ends
  /// where the line ends or where a code of this dialect is written next.
  LookAlike (*find_look_alike)(std::string_view text, std::size_t at);
  /// The escape written for an escaped byte.
  std::string_view (*escape)(char byte);
  /// The macros the board's published codes fill with the same value.
  std::span<const MacroMapping> macros;
};

/// The table of a dialect format (IsDialect).
const DialectTable& DialectTableOf(OutputFormat format);

/// The board's code for the macro that starts at `at` in `text`; null when no macro the board
/// has a code for starts there.
const MacroMapping* MappedMacroAt(const DialectTable& table, std::string_view text, std::size_t at);

}  // namespace codewash
