#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// The attribute a board shows text in: background in the high four bits, foreground in the
/// low four, as an @X code writes them.
using Attribute = std::uint8_t;
inline constexpr Attribute kPlainAttribute = 0x07;  // grey on black, a file's start

/// The colour as the board reads a file, line after line: the attribute in force and the one
/// "@X00" saved for "@XFF" to bring back.
struct ColourState {
  Attribute current = kPlainAttribute;
  Attribute saved = kPlainAttribute;
};

/// The attributes of a text as runs, in order: each entry is where a run starts, shifted left
/// by 8 bits, with the run's attribute in the low 8; a run goes on to the next one's start or
/// to the text's end. No run is empty, and two side by side differ. A line holds far fewer
/// changes than bytes.
using AttributeRuns = std::vector<std::uint64_t>;
/// Ends `runs` where it reaches `start` and goes on from there in `attribute`.
void AddRun(AttributeRuns& runs, std::size_t start, Attribute attribute);
/// The attribute of each byte of a text of `size` bytes, for tests and checks.
std::vector<Attribute> AttributesOf(const AttributeRuns& runs, std::size_t size);

/// True when the "@" at `at` in `line` starts a colour code the plain pass removes: one of the
/// 226 the table lists, or with `all_codes` any "@X" and two capital hexadecimal digits.
bool IsRemovedColourCode(std::string_view line, std::size_t at, bool all_codes);

/// Reads the colours of one line: `source` as the file holds it (without its line end) and
/// `plain`, what the plain pass made of it. Each byte of `plain` gets in `runs` the
/// attribute in force where it stood in `source`; text a macro or a fill put in takes the one
/// in force where its code stood. Exact on a line where only colour codes went; otherwise the
/// plain line is matched against the source with its colour codes cut (a shortest edit
/// script, bounded so that the time stays linear in the line). `state` moves on over the
/// line's codes. `fold_case` when a case option changed the letters of `plain`.
class ColourReader {
 public:
  /// `keep_macros` when the plain pass left the macros as written.
  explicit ColourReader(bool all_codes, bool fold_case, bool keep_macros = false)
      : all_codes_(all_codes), fold_case_(fold_case), keep_macros_(keep_macros) {}

  void ReadLine(std::string_view source, std::string_view plain, ColourState& state,
                AttributeRuns& runs);
  /// Moves `state` on over a line the plain pass dropped.
  void SkipLine(std::string_view source, ColourState& state);

  /// The most edits the matching tries before it colours the rest of a line by position.
  static constexpr int kMostEdits = 256;

 private:
  // Cuts the colour codes out of `source` into cut_, with the attribute of its bytes in
  // cut_runs_ and, at its end, the attribute in force after the line.
  void Cut(std::string_view source, ColourState& state);
  // The attribute of cut_[at]; at its end, the one in force after the line.
  Attribute AttributeAt(std::size_t at) const;
  // Gives the text from `at` on in `runs` the attributes of cut_[from, to).
  void CopyRuns(std::size_t from, std::size_t to, std::size_t at, AttributeRuns& runs) const;
  bool Same(char a, char b) const;
  void Match(std::string_view plain, std::size_t from, std::size_t plain_end, std::size_t cut_end,
             AttributeRuns& runs);

  // A stretch of the plain text the edit script matched: plain bytes from `y` on are the cut
  // bytes from `x` on, for `size` bytes.
  struct Snake {
    int x, y, size;
  };

  bool all_codes_, fold_case_, keep_macros_;
  std::string cut_;
  // One past cut_'s end, the last run holds the attribute in force after the line.
  AttributeRuns cut_runs_;
  std::vector<int> furthest_;  // the edit search's frontier, one row per edit count
  std::vector<Snake> snakes_;  // the edit script's matches, last first
};

}  // namespace codewash
