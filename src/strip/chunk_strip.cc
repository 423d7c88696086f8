#include "strip/chunk_strip.h"

#include <array>
#include <new>

#include "runtime/line_split.h"
#include "runtime/run.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/rewrite_line.h"

namespace codewash {
namespace {

// Bytes that may make a line change or end it: a line without any of them, short enough,
// and ended by CR LF, is written as it was read.
constexpr std::array<bool, 256> kStopBytes = [] {
  std::array<bool, 256> stop{};
  for (unsigned char c : {'\r', '\n', '\0', '@', '|', '/', '\f'}) stop[c] = true;
  return stop;
}();

constexpr std::size_t kLongestPlain = 30;

// The end of the line at `pos`, line end included, when the pipeline surely leaves it as it
// is (no code pass, no case or blank rule that applies, not the drop marker); else npos.
std::size_t UnchangedLineEnd(std::string_view bytes, std::size_t pos, bool rblank) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = pos;
  while (at < bytes.size() && !kStopBytes[data[at]]) ++at;
  if (at + 1 >= bytes.size() || data[at] != '\r' || data[at + 1] != '\n') {
    return std::string_view::npos;
  }
  const std::string_view trimmed = TrimBlanks(bytes.substr(pos, at - pos));
  if (trimmed.size() > kLongestPlain || trimmed == kDeleteLine) return std::string_view::npos;
  if (rblank && trimmed.empty()) return std::string_view::npos;
  return at + 2;
}

}  // namespace

void ChunkResult::Echo(PendingEcho& echo, const StripOptions& options) const {
  const std::size_t kept = std::min(lines, PendingEcho::kRows);
  for (std::size_t k = lines - kept; k < lines; ++k) {
    const std::size_t start = echo_starts[k % PendingEcho::kRows];
    const std::size_t end = k + 1 < lines ? echo_starts[(k + 1) % PendingEcho::kRows] : out.size();
    std::string_view text = std::string_view(out).substr(start, end - 2 - start);
    // The window showed capitals where LOCASE then lowered the line for the file.
    if (options.upcase) {
      echo.Add(UpperCase(text.substr(0, PendingEcho::kColumns)), 14, 0);
    } else {
      echo.Add(text, 14, 0);
    }
  }
}

void StripChunk(Run& line_run, const StripOptions& options, std::string_view bytes,
                ChunkResult& result) {
  result.out.clear();
  result.lines = 0;
  result.failed = false;
  // The case options change letters of any line, and another pass may see every line.
  const bool copy_plain = !options.upcase && !options.locase && !line_run.options.all_codes;
  const bool lf_ends_line = line_run.options.lf_ends_line;
  std::string line;
  std::size_t pos = 0;
  try {
    while (pos < bytes.size()) {
      if (copy_plain) {
        // A run of lines that stay as they are goes over in one copy.
        const std::size_t from = pos;
        for (std::size_t end;
             (end = UnchangedLineEnd(bytes, pos, options.rblank)) != std::string_view::npos;
             pos = end) {
          result.echo_starts[result.lines++ % PendingEcho::kRows] =
              result.out.size() + (pos - from);
        }
        result.out.append(bytes.data() + from, pos - from);
        if (pos >= bytes.size()) break;
      }
      SplitNextLine(bytes, &pos, lf_ends_line, line);
      if (!ShapeLine(line_run, options, line)) continue;
      result.echo_starts[result.lines++ % PendingEcho::kRows] = result.out.size();
      if (options.locase) MakeLowerCase(line);
      result.out.append(line).append("\r\n");
    }
  } catch (const HandedBackFailure& failure) {
    result.failed = true;
    result.failure = failure;
  } catch (const std::bad_alloc&) {
    result.failed = true;
    result.failure = {kOutOfMemory, line_run.failure.group};
  }
}

}  // namespace codewash
