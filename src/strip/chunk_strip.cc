#include "strip/chunk_strip.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "codes/line_clock.h"
#include "codes/line_context.h"
#include "codes/rewrite_line.h"
#include "strings/text.h"
#include "strip/line_pipeline.h"
#include "strip/line_split.h"
#include "strip/simple_lines.h"

namespace codewash {
namespace {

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
      AppendBarEntries(line.text, trimmed, out);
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
        if (copy_plain && !context.all_codes && simple.at && !simple.bar && !simple.slash &&
            !simple.form_feed) {
          // A line of text and colour codes or codes of fixed values, the commonest with "@",
          // comes out with its codes replaced in one pass; then only the drop marker and
          // RBLANK apply.
          const std::size_t start = result.out.size();
          LineClock clock(context);
          if (AppendWithSimpleCodes(context, clock, simple.text, result.out)) {
            if (Dropped(std::string_view(result.out).substr(start), options.rblank)) {
              result.out.resize(start);
            } else {
              count_line(start);
              result.out.append("\r\n");
            }
            pos = run_from = next;
            continue;
          }
        }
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
      ReserveAtLeast(result.out, result.out.size() + line.size() + 2);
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
