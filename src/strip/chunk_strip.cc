#include "strip/chunk_strip.h"

#include <array>
#include <cstring>
#include <new>

#include "codes/line_context.h"
#include "codes/rewrite_line.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"

namespace codewash {
namespace {

// A line ended by a CR LF that holds no other CR, LF or NUL, and which of the bytes it holds
// that bear on how the pipeline changes it.
struct SimpleLine {
  std::string_view text;  // without its CR LF
  bool at = false, bar = false, slash = false, form_feed = false;
};

// Reads the simple lines of a stretch of input in order. Each line needs a search for its
// CR and one for an LF before it; the bytes that steer the pipeline are rarer, so for each the
// place where it next occurs is kept, and searched again only once a line has passed it.
class SimpleLines {
 public:
  explicit SimpleLines(std::string_view bytes) : bytes_(bytes) {
    for (std::size_t k = 0; k < kSteering.size(); ++k) next_[k] = Find(kSteering[k], 0);
  }

  // The line at `pos` when it is a simple one; false for any other line, which the full
  // reading rules then take. `pos` never goes back from one call to the next.
  bool Read(std::size_t pos, SimpleLine* line) {
    const std::size_t end = Find('\r', pos);
    if (end + 1 >= bytes_.size() || bytes_[end + 1] != '\n') return false;
    if (std::memchr(bytes_.data() + pos, '\n', end - pos) != nullptr || Holds(kNul, pos, end)) {
      return false;
    }
    *line = {bytes_.substr(pos, end - pos), Holds(kAt, pos, end), Holds(kBar, pos, end),
             Holds(kSlash, pos, end), Holds(kFormFeed, pos, end)};
    return true;
  }

 private:
  enum Steering { kAt, kBar, kSlash, kFormFeed, kNul };
  static constexpr std::array<char, 5> kSteering = {'@', '|', '/', '\f', '\0'};

  // The first `c` at or after `from`; the end of the bytes when there is none.
  std::size_t Find(char c, std::size_t from) const {
    const void* hit = std::memchr(bytes_.data() + from, c, bytes_.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data())
               : bytes_.size();
  }

  // True when the line from `pos` to `end` holds the steering byte.
  bool Holds(Steering kind, std::size_t pos, std::size_t end) {
    if (next_[kind] < pos) next_[kind] = Find(kSteering[kind], pos);
    return next_[kind] < end;
  }

  std::string_view bytes_;
  std::array<std::size_t, kSteering.size()> next_{};
};

// True when the drop rule takes a line that reads `text`, which the pipeline's steps between
// its two parts leave as it is: no form feed, CR or LF, and neither case option.
bool Dropped(std::string_view text, bool rblank) {
  return ReadsDropMarker(text, false) || DroppedAsBlank(text, rblank);
}

// What the quick way did with a line.
enum class Shaped { kAsItIs, kAppended, kDropped, kLeftToPipeline };

// The pipeline on a simple line without "@" or form feed, with neither case option: such a
// line meets only the listing, slash and bar rules, then the drop marker and RBLANK. The
// line as it is stays out of `out` so that it can go in a run of such lines; a changed line
// is appended. kLeftToPipeline, with nothing appended, for the rare lines the quick way
// leaves to ShapeLine: a listing line without description and a first "/" in column 34.
Shaped ShapeWithoutCodes(const SimpleLine& line, bool rblank, std::string& out) {
  if (!RewritesOnlyBars(line.text)) return Shaped::kLeftToPipeline;
  if (line.bar) {
    // As NeedsRewrite decides, from what the scan found.
    const std::string_view trimmed = TrimBlanks(line.text);
    if (RewrittenByShape(trimmed) || line.slash) {
      const std::size_t start = out.size();
      AppendBarEntries(line.text, out);
      if (!Dropped(std::string_view(out).substr(start), rblank)) return Shaped::kAppended;
      out.resize(start);
      return Shaped::kDropped;
    }
  }
  return Dropped(line.text, rblank) ? Shaped::kDropped : Shaped::kAsItIs;
}

}  // namespace

void ChunkResult::Clear() {
  out.clear();
  lines = 0;
  echo_lost = 0;
  failed = false;
}

void ChunkResult::Fail(const HandedBackFailure& handed_back) {
  failed = true;
  failure = handed_back;
}

void ChunkResult::EndOutOfMemory(std::size_t whole, std::size_t whole_lines, HandlerGroup group) {
  // An append that failed may have left part of a line, and lines counted but not yet
  // copied are missing: the result ends with the last whole line instead.
  out.resize(whole);
  echo_lost = std::min(lines - whole_lines, PendingEcho::kRows);
  lines = whole_lines;
  Fail({kOutOfMemory, group});
}

void StripChunk(LineContext& context, const StripOptions& options, std::string_view bytes,
                ChunkResult& result) {
  result.Clear();
  // The case options change letters of any line. The --all-codes pass changes only lines
  // with an "@", which are never plain.
  const bool copy_plain = !options.upcase && !options.locase;
  const bool lf_ends_line = context.lf_ends_line;
  std::string line;
  std::size_t pos = 0;
  std::size_t run_from = 0;  // lines that stay as they are, from here to `pos`, go in one copy
  // The bytes and count of the lines wholly in `out`, for memory that runs out part way.
  std::size_t whole = 0, whole_lines = 0;
  auto copy_run = [&] {
    result.out.append(bytes.data() + run_from, pos - run_from);
    run_from = pos;
    whole = result.out.size(), whole_lines = result.lines;
  };
  auto count_line = [&](std::size_t start) {
    result.echo_starts[result.lines++ % PendingEcho::kRows] = start;
  };
  SimpleLines simple_lines(bytes);
  try {
    while (pos < bytes.size()) {
      if (run_from == pos) whole = result.out.size(), whole_lines = result.lines;
      SimpleLine simple;
      if (simple_lines.Read(pos, &simple)) {
        const std::size_t next = pos + simple.text.size() + 2;
        if (copy_plain && !simple.at && !simple.form_feed) {
          // Only a line with a bar may come out changed, behind the lines before it.
          if (simple.bar) copy_run();
          const std::size_t start = result.out.size();
          switch (ShapeWithoutCodes(simple, options.rblank, result.out)) {
            case Shaped::kAsItIs:
              count_line(start + (pos - run_from));
              pos = next;
              continue;
            case Shaped::kAppended:
              count_line(start);
              result.out.append("\r\n");
              pos = run_from = next;
              continue;
            case Shaped::kDropped:
              copy_run();
              pos = run_from = next;
              continue;
            case Shaped::kLeftToPipeline:
              break;
          }
        }
        copy_run();
        line.assign(simple.text);
        pos = next;
      } else {
        copy_run();
        SplitNextLine(bytes, &pos, lf_ends_line, line);
      }
      run_from = pos;
      if (!ShapeLine(context, options, line)) continue;
      count_line(result.out.size());
      if (options.locase) MakeLowerCase(line);
      // Room for the line end too: a long line is then copied once.
      result.out.reserve(result.out.size() + line.size() + 2);
      result.out.append(line).append("\r\n");
    }
    copy_run();
  } catch (const HandedBackFailure& failure) {
    result.Fail(failure);
  } catch (const std::bad_alloc&) {
    result.EndOutOfMemory(whole, whole_lines, context.group);
  }
}

}  // namespace codewash
