#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/handler.h"
#include "strip/strip_options.h"
#include "window/pending_echo.h"

namespace codewash {

struct LineContext;

/// What a stretch of input lines became: the work file's bytes for them, where the last
/// lines that the window may still show begin, and the failure that stopped it, if any.
struct ChunkResult {
  std::string out;                                            // every kept line with its CR LF
  std::array<std::size_t, PendingEcho::kRows> echo_starts{};  // ring of line starts in `out`
  std::size_t lines = 0;                                      // kept lines
  std::size_t echo_lost = 0;  // of the last lines, the oldest ones whose starts the ring lost
  bool failed = false;
  HandedBackFailure failure{0, HandlerGroup::kMain};

  /// Empties the result for a new chunk.
  void Clear();
  /// Ends the result with `failure`, the lines before it kept.
  void Fail(const HandedBackFailure& failure);
  /// Ends the result at its last whole line, `whole` bytes of `out` and `whole_lines` lines,
  /// after memory ran out part way through a line, with code 7 in `group`.
  void EndOutOfMemory(std::size_t whole, std::size_t whole_lines, HandlerGroup group);
};

/// Runs the strip run's line pipeline over `bytes`, a stretch of input that starts where a
/// line starts and ends where one ends or where the input ends, in `context`, which hands
/// its failures back. Lines up to a failing one are in the result; the failure too.
void StripChunk(LineContext& context, const StripOptions& options, std::string_view bytes,
                ChunkResult& result);

}  // namespace codewash
