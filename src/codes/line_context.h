#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "runtime/handler.h"

namespace codewash {

/// The date "MM-DD-YYYY", the time of day "HH:MM:SS" and the environment strings as read
/// once, for lines that must not ask anyone themselves.
struct LineReadings {
  std::string date, time;
  std::vector<std::string> environment;
};

/// Where the readings come from, asked on each line that needs them, when no fixed readings
/// are given: the program's host, or a library caller's clock.
class ReadingSource {
 public:
  virtual std::string Date() = 0;
  virtual std::string Time() = 0;
  virtual std::vector<std::string> Environment() = 0;

 protected:
  ~ReadingSource() = default;
};

/// All that the rewriting of lines sees of its run: the options the line steps read, where
/// the date, time and environment come from, and the hand-back of a failure to its owner.
/// It knows no host, screen or file, so the line core runs wherever it is embedded.
struct LineContext {
  /// One more pass removes or fills every PCBoard code the table does not know.
  bool all_codes = false;
  /// A bare LF also ends a line.
  bool lf_ends_line = false;
  /// Macros left as written rather than filled.
  bool keep_macros = false;
  /// The codes kept in the line being rewritten; the line holds a stand-in for each
  /// (KeepCode) until RestoreKeptCodes puts them back.
  std::vector<std::string> kept;
  /// Fixed readings; when unset, `source` is asked; with neither, all three are empty.
  const LineReadings* readings = nullptr;
  ReadingSource* source = nullptr;
  /// The handler group a failure is handed back in: the one the failing step belongs to.
  HandlerGroup group = HandlerGroup::kMain;
  /// The most bytes the line being rewritten may grow to; see MostGrownSize.
  std::size_t most_line_size = std::numeric_limits<std::size_t>::max();
  /// Work buffers of the line walk, kept from one line to the next: once the first lines
  /// have grown them, a line's walk takes no memory of its own for them.
  std::string walk_scratch;
  std::vector<std::size_t> walk_starts;

  /// Ends the line as memory that ran out when a text of `size` bytes is more than the line
  /// may grow to: before the memory for it is taken, so that a line whose values put in far
  /// more than it holds costs a bounded amount and never ends the machine's memory.
  void CheckGrowth(std::size_t size) const {
    if (size > most_line_size) throw std::bad_alloc();
  }

  /// Today's date, from the readings or the source.
  std::string Date() const;
  /// The time of day, from the readings or the source.
  std::string Time() const;
  /// The environment strings, from the readings or the source.
  std::vector<std::string> Environment() const;

  /// Hands a failure with `code` back to the context's owner, which handles it once the
  /// lines before the failing one are written: throws HandedBackFailure. `cause` says what
  /// went wrong in words, for the messages of a run without the screen.
  [[noreturn]] void Fail(int code, std::string cause = {}) const;
};

/// The stand-in for `code`, which the line keeps as written: Ctrl-Z, the code's number in
/// `context.kept`, Ctrl-Z. No line holds a Ctrl-Z, since the file ends at one, and no rule of
/// the walk matches across one, so the code's "@"s take part in no later match.
std::string KeepCode(LineContext& context, std::string_view code);
/// Puts the kept codes back in place of their stand-ins, and forgets them.
void RestoreKeptCodes(LineContext& context, std::string& line);

/// The most bytes a line of `size` bytes may grow to while it is rewritten: three times its
/// size, which the longest fixed value makes of a line of its code, and 16 MiB more for the
/// values a short line may take in.
inline std::size_t MostGrownSize(std::size_t size) {
  constexpr std::size_t kExtra = std::size_t{16} << 20;
  const std::size_t most = std::numeric_limits<std::size_t>::max();
  return size > (most - kExtra) / 3 ? most : 3 * size + kExtra;
}

/// Sets the group a failure is handed back in for the lifetime of the scope, then gives the
/// caller's back.
class LineGroupScope {
 public:
  LineGroupScope(LineContext& context, HandlerGroup group)
      : context_(context), saved_(context.group) {
    context.group = group;
  }
  ~LineGroupScope() { context_.group = saved_; }
  LineGroupScope(const LineGroupScope&) = delete;
  LineGroupScope& operator=(const LineGroupScope&) = delete;

 private:
  LineContext& context_;
  HandlerGroup saved_;
};

}  // namespace codewash
