#include "strip/line_pipeline.h"

#include <algorithm>

#include "codes/all_codes.h"
#include "codes/line_clock.h"
#include "codes/line_context.h"
#include "codes/rewrite_line.h"
#include "strings/text.h"

namespace codewash {
namespace {

constexpr std::size_t kDetabWidth = 8;

// The size of the line once each LF and then each CR is blanks up to the next multiple of
// kDetabWidth, the CRs counted in what the LFs became.
std::size_t DetabbedSize(std::string_view line) {
  std::size_t lf_size = 0, size = 0;  // after the LFs, and after both
  for (const char c : line) {
    if (c == '\n') {
      const std::size_t blanks = kDetabWidth - lf_size % kDetabWidth;
      lf_size += blanks;
      size += blanks;
    } else {
      ++lf_size;
      size += c == '\r' ? kDetabWidth - size % kDetabWidth : 1;
    }
  }
  return size;
}

// DetabCr(DetabLf(line)) in one pass into room of `size` bytes: a line of line feeds grows
// eightfold, and each step would copy it.
std::string Detabbed(std::string_view line, std::size_t size) {
  std::string detabbed;
  detabbed.reserve(size);
  std::size_t lf_size = 0;
  for (const char c : line) {
    if (c == '\n') {
      const std::size_t blanks = kDetabWidth - lf_size % kDetabWidth;
      lf_size += blanks;
      detabbed.append(blanks, ' ');
    } else if (c == '\r') {
      ++lf_size;
      detabbed.append(kDetabWidth - detabbed.size() % kDetabWidth, ' ');
    } else {
      ++lf_size;
      detabbed.push_back(c);
    }
  }
  return detabbed;
}

}  // namespace

bool NeedsRewrite(const std::string& line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (RewrittenByShape(trimmed)) return true;
  // "@" and "/" are no blanks, so the trimmed text holds every one the line has; one pass
  // looks for both.
  for (const char c : trimmed) {
    if (c == '@' || c == '/') return true;
  }
  return false;
}

bool ReadsDropMarker(std::string_view line, bool any_case) {
  // Few lines end in the marker's last letter: the others are settled from their end, without
  // a pass over the blanks that indent them.
  std::size_t end = line.size();
  while (end != 0 && IsBlank(line[end - 1])) --end;
  if (end < kDeleteLine.size() || CapitalOf(line[end - 1]) != kDeleteLine.back()) return false;
  const std::string_view trimmed = TrimBlanks(line.substr(0, end));
  return any_case ? EqualsInCapitals(trimmed, kDeleteLine) : trimmed == kDeleteLine;
}

bool DroppedAsBlank(std::string_view line, bool rblank) {
  return rblank && (line.empty() || IsBlank(line.back())) && TrimBlanks(line).empty();
}

bool ShapeLine(LineContext& context, const StripOptions& options, std::string& line) {
  LineClock clock(context);
  context.most_line_size = MostGrownSize(line.size());
  if (NeedsRewrite(line)) RewriteLineWithClock(context, line, clock);
  if (context.all_codes) ApplyAllCodes(context, line, clock);
  RestoreKeptCodes(context, line);
  if (options.locase) MakeLowerCase(line);
  if (options.upcase) MakeUpperCase(line);
  if (ReadsDropMarker(line, options.upcase || options.locase)) return false;
  if (line.find('\f') != std::string::npos) line = ReplaceAll(line, "\f", " ");
  if (options.rblank) {
    if (std::any_of(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; })) {
      const std::size_t size = DetabbedSize(line);
      context.CheckGrowth(size);
      line = Detabbed(line, size);
    }
    if (DroppedAsBlank(line, options.rblank)) return false;
  }
  if (options.upcase) MakeUpperCase(line);
  return true;
}

}  // namespace codewash
