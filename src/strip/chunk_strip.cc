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

// How a byte bears on reading and rewriting a line: most are plain; a few may make the
// line change; CR, LF and NUL need the full reading rules.
enum ByteKind : unsigned char { kPlain, kCode, kLineEnd };
constexpr std::array<ByteKind, 256> kKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (unsigned char c : {'@', '|', '/', '\f'}) kinds[c] = kCode;
  for (unsigned char c : {'\r', '\n', '\0'}) kinds[c] = kLineEnd;
  return kinds;
}();

constexpr std::size_t kLongestPlain = 30;

// The line at `pos` when it is ended by a CR LF and holds no other CR, LF or NUL: its text,
// and in `*plain` whether it holds none of the bytes that may make the pipeline change it.
// False for any other line, which the full reading rules then take.
bool SimpleLine(std::string_view bytes, std::size_t pos, std::string_view* text, bool* plain) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  bool code = false;
  std::size_t at = pos;
  for (; at < bytes.size(); ++at) {
    const ByteKind kind = kKinds[data[at]];
    if (kind == kLineEnd) break;
    code |= kind == kCode;
  }
  if (at + 1 >= bytes.size() || data[at] != '\r' || data[at + 1] != '\n') return false;
  *text = bytes.substr(pos, at - pos);
  *plain = !code;
  return true;
}

// True when the pipeline surely leaves a line without code bytes as it is: short enough
// for the code pass to skip it, not the drop marker, and kept by RBLANK.
bool StaysAsItIs(std::string_view text, bool rblank) {
  const std::string_view trimmed = TrimBlanks(text);
  return trimmed.size() <= kLongestPlain && trimmed != kDeleteLine && !(rblank && trimmed.empty());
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
  // The case options change letters of any line. The --all-codes pass changes only lines
  // with an "@", which are never plain.
  const bool copy_plain = !options.upcase && !options.locase;
  const bool lf_ends_line = line_run.options.lf_ends_line;
  std::string line;
  std::size_t pos = 0;
  std::size_t run_from = 0;  // lines that stay as they are, from here to `pos`, go in one copy
  auto copy_run = [&] {
    result.out.append(bytes.data() + run_from, pos - run_from);
    run_from = pos;
  };
  try {
    while (pos < bytes.size()) {
      std::string_view text;
      bool plain = false;
      if (SimpleLine(bytes, pos, &text, &plain)) {
        if (plain && copy_plain && StaysAsItIs(text, options.rblank)) {
          result.echo_starts[result.lines++ % PendingEcho::kRows] =
              result.out.size() + (pos - run_from);
          pos += text.size() + 2;
          continue;
        }
        copy_run();
        line.assign(text);
        pos += text.size() + 2;
      } else {
        copy_run();
        SplitNextLine(bytes, &pos, lf_ends_line, line);
      }
      run_from = pos;
      if (!ShapeLine(line_run, options, line)) continue;
      result.echo_starts[result.lines++ % PendingEcho::kRows] = result.out.size();
      if (options.locase) MakeLowerCase(line);
      result.out.append(line).append("\r\n");
    }
    copy_run();
  } catch (const HandedBackFailure& failure) {
    result.failed = true;
    result.failure = failure;
  } catch (const std::bad_alloc&) {
    result.failed = true;
    result.failure = {kOutOfMemory, line_run.failure.group};
  }
}

}  // namespace codewash
