/*
 * Answers for the date, time and environment, and lets codes pass through a line's rewriting
 * untouched. KeepCode files a code in the context's `kept` list and returns its index between two
 * marks; RestoreKeptCodes later looks that index up in the same list. The list must therefore keep
 * its order between the two calls.
 */
#include "codes/line_context.h"

#include <charconv>
#include <string>
#include <string_view>

namespace codewash {
namespace {

// The fixed reading when there are readings, else the source's answer, else nothing.
template <typename Value>
Value Reading(const LineContext& context, Value LineReadings::*fixed,
              Value (ReadingSource::*ask)()) {
  // Fixed readings win even when the field is empty; the source is then not asked.
  if (context.readings) return context.readings->*fixed;
  if (context.source) return (context.source->*ask)();
  return Value();
}

}  // namespace

std::string LineContext::Date() const {
  return Reading(*this, &LineReadings::date, &ReadingSource::Date);
}

std::string LineContext::Time() const {
  return Reading(*this, &LineReadings::time, &ReadingSource::Time);
}

std::vector<std::string> LineContext::Environment() const {
  return Reading(*this, &LineReadings::environment, &ReadingSource::Environment);
}

std::string KeepCode(LineContext& context, std::string_view code) {
  std::vector<std::string>& kept = context.kept;
  std::size_t number = 0;
  while (number < kept.size() && kept[number] != code) ++number;
  // A code already kept reuses its number: keeping A, B, A gives 0, 1, 0.
  if (number == kept.size()) kept.emplace_back(code);
  return "\x1A" + std::to_string(number) + "\x1A";
}

void RestoreKeptCodes(LineContext& context, std::string& line) {
  if (context.kept.empty()) return;
  std::string out;
  out.reserve(line.size() + 16 * context.kept.size());
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t open = line.find('\x1A', at);
    if (open == std::string::npos) {
      out.append(line, at);
      break;
    }
    out.append(line, at, open - at);
    // For the number 12, `close` is `open` + 3, so two digits are read.
    const std::size_t close = line.find('\x1A', open + 1);
    // The number KeepCode wrote between the marks.
    const std::string_view digits = std::string_view(line).substr(open + 1, close - open - 1);
    std::size_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    out.append(context.kept[number]);
    at = close + 1;
  }
  line.swap(out);
  context.kept.clear();
}

void LineContext::Fail(int code, std::string cause) const {
  // `group` is read here, before unwinding lets a LineGroupScope restore the caller's.
  throw HandedBackFailure{code, group, std::move(cause)};
}

}  // namespace codewash
