#pragma once

#include <array>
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

/// Where a value of the colour state came from: the text read, or, for a reading that began
/// without knowing the state before it, that state's current or saved attribute.
enum class ColourOrigin : std::uint8_t { kText, kStartCurrent, kStartSaved };

/// The colour as the board reads a file, line after line: the attribute in force and the one
/// "@X00" saved for "@XFF" to bring back. A value whose origin is the start is not known yet:
/// its attribute is a stand-in.
struct ColourState {
  Attribute current = kPlainAttribute;
  Attribute saved = kPlainAttribute;
  ColourOrigin current_from = ColourOrigin::kText;
  ColourOrigin saved_from = ColourOrigin::kText;

  /// The state at the start of a stretch of text read apart from what comes before it.
  static ColourState Unknown() {
    return {kPlainAttribute, kPlainAttribute, ColourOrigin::kStartCurrent,
            ColourOrigin::kStartSaved};
  }
  bool known() const {
    return current_from == ColourOrigin::kText && saved_from == ColourOrigin::kText;
  }
  /// This state, reached from an unknown start, once that start is known to be `start`.
  ColourState From(const ColourState& start) const;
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

  /// Returns false when the runs took an attribute `state` did not know: the line must then
  /// be read again once it does.
  bool ReadLine(std::string_view source, std::string_view plain, ColourState& state,
                AttributeRuns& runs);
  /// ReadLine for a `source` known to hold no "@": every byte of `plain` is in the attribute
  /// in force.
  static bool ReadLineWithoutCodes(std::string_view plain, const ColourState& state,
                                   AttributeRuns& runs) {
    runs.clear();
    if (plain.empty()) return true;
    runs.push_back(state.current);
    return state.current_from == ColourOrigin::kText;
  }
  /// ReadLine for a `source` whose every "@" starts a colour code the plain pass removes, and
  /// whose plain text is `source` with those codes cut: the codes are read where they stand,
  /// without cutting the line again. Also moves `state` on over such a line when dropped.
  static bool ReadLineOfColourCodes(std::string_view source, ColourState& state,
                                    AttributeRuns& runs);
  /// Moves `state` on over a line the plain pass dropped.
  void SkipLine(std::string_view source, ColourState& state);

  /// The most edits the matching tries before it colours the rest of a line by position.
  static constexpr int kMostEdits = 256;

 private:
  // Cuts the colour codes out of `source` into cut_, with the attribute of its bytes in
  // cut_runs_ and, at its end, the attribute in force after the line; false when one of
  // those attributes was not known.
  bool Cut(std::string_view source, ColourState& state);
  // The attribute of cut_[at]; at its end, the one in force after the line.
  Attribute AttributeAt(std::size_t at) const;
  // Gives the text from `at` on in `runs` the attributes of cut_[from, to).
  void CopyRuns(std::size_t from, std::size_t to, std::size_t at, AttributeRuns& runs) const;
  bool Same(char a, char b) const;
  // True when every byte of plain[from, from + m) takes the attribute of cut_[from], whatever
  // script within kMostEdits edits matches a (cut_'s n bytes from `from` on) with b.
  bool OneAttributeReached(std::size_t from, const char* a, int n, const char* b, int m) const;
  // Colours plain[from, from + m) as every script within kMostEdits would when the cut's
  // colour changes once in a (cut_'s n bytes from `from` on), after bytes that b does not
  // hold, and the script's first match is known without searching; else false.
  bool ColouredAtFirstMatch(std::size_t from, const char* a, int n, const char* b, int m,
                            AttributeRuns& runs);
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
  // Where row d of the edit search's frontier has diagonal 0: each row holds 2d + 5 values.
  static constexpr std::size_t Centre(int d) {
    const auto row = static_cast<std::size_t>(d);
    return row * row + 5 * row + 2;
  }
  std::vector<int> furthest_;  // the edit search's frontier, one row per edit count
  std::vector<std::uint16_t> cut_values_, plain_values_;  // the texts it matches
  // ColouredAtFirstMatch's: where each byte stands in the plain text, 0 between calls, and
  // the rows of its common subsequences' lengths.
  std::array<std::uint64_t, 256> where_{};
  std::vector<std::uint64_t> rows_;
  std::string same_cut_, same_plain_;  // the texts matched, where Same sees bytes as equal
  std::vector<Snake> snakes_;          // the edit script's matches, last first
};

}  // namespace codewash
