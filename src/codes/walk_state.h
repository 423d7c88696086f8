#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codes/code_table.h"
#include "codes/line_clock.h"

namespace codewash {

struct LineContext;

/// The line during one walk over the code table, with what the walk needs to skip entries
/// that cannot match: a mark for every entry whose code may stand in the line. Marks are
/// never missing for a code that is there; a stale mark only costs one search. The clock and
/// the environment are fetched on first use, so plain lines never ask.
class WalkState {
 public:
  /// Reads the date and time through `clock`.
  WalkState(LineContext& context, std::string& line, LineClock& clock);
  WalkState(const WalkState&) = delete;
  WalkState& operator=(const WalkState&) = delete;

  /// What the line sees of its run: where failures go.
  LineContext& context() { return context_; }
  /// The caller's line, rewritten in place.
  std::string& line() { return line_; }
  /// A work buffer for building the next form of the line; its contents mean nothing.
  std::string& scratch() { return scratch_; }
  /// The code table the walk goes through.
  const CodeTable& table() const { return table_; }

  /// The first entry after `after` whose code (or the text its rule looks for) may be in
  /// the line; 0 when none.
  int NextMarked(int after) const;
  /// Forgets every mark and marks each entry after `after` (at least 212) found in the line;
  /// a bar marks the two bar entries.
  void Survey(int after);
  /// Marks the entries after `after` that begin at an "@" in line bytes [from, to).
  void SurveyRange(std::size_t from, std::size_t to, int after);

  /// Replaces every `find` by `replacement`, as entry `index`'s closing step does, and marks
  /// the later entries the edits may have formed. Returns the number replaced.
  std::size_t ReplaceEvery(std::string_view find, std::string_view replacement, int index);

  /// The clock of this line: date and time read once a line.
  LineClock& clock() { return clock_; }
  /// Today's date "MM-DD-YYYY", read once a line.
  const std::string& Date() { return clock_.Date(); }
  /// The time of day "HH:MM:SS", read once a line.
  const std::string& Time() { return clock_.Time(); }
  /// The environment strings, read once a line.
  const std::vector<std::string>& Environment();

 private:
  LineContext& context_;
  std::string& line_;
  const CodeTable& table_;
  std::string& scratch_;                // the context's, kept between lines
  std::vector<std::size_t>& starts_;  // likewise
  void Mark(int index) { marks_[index / 64] |= std::uint64_t{1} << (index % 64); }

  std::array<std::uint64_t, (CodeTable::kLast + 64) / 64> marks_{};
  LineClock& clock_;
  std::vector<std::string> environment_;
  bool have_environment_ = false;
};

}  // namespace codewash
