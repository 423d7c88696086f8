#include "codes/walk_state.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "codes/line_context.h"
#include "strings/replace_every.h"

namespace codewash {
namespace {

// The longest compare text, "@LASTCALLERSYSTEM@": a code that an edit joins together starts
// at most this many bytes less one before the edit.
constexpr std::size_t kLongestCode = 18;

}  // namespace

WalkState::WalkState(LineContext& context, std::string& line, LineClock& clock)
    : context_(context),
      line_(line),
      table_(FixedCodeTable()),
      scratch_(context.walk_scratch),
      starts_(context.walk_starts),
      clock_(clock) {}

int WalkState::NextMarked(int after) const {
  for (int from = after + 1; from <= CodeTable::kLast; from = (from / 64 + 1) * 64) {
    const std::uint64_t word = marks_[from / 64] >> (from % 64);
    if (word != 0) return from + std::countr_zero(word);
  }
  return 0;
}

void WalkState::Survey(int after) {
  marks_.fill(0);
  SurveyRange(0, line_.size(), after);
  if (line_.find('|') != std::string::npos) {
    if (after < 236) Mark(236);
    if (after < 295) Mark(295);
  }
}

void WalkState::SurveyRange(std::size_t from, std::size_t to, int after) {
  const char* const base = line_.data();
  to = std::min(to, line_.size());
  while (from < to) {
    const void* found = std::memchr(base + from, '@', to - from);
    if (found == nullptr) return;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - base);
    const std::string_view line(line_);
    int index = table_.FindAt(line, at, after);
    // Two rules look for texts of their own: the delay code without its closing "@", and
    // the conference code without a colon.
    if (index == 0 && after < 244 && line.compare(at, 7, "@DELAY:") == 0) index = 244;
    if (index == 0 && after < 245 && line.compare(at, 8, "@INCONF@") == 0) index = 245;
    if (index != 0) Mark(index);
    from = at + 1;
  }
}

std::size_t WalkState::ReplaceEvery(std::string_view find, std::string_view replacement,
                                    int index) {
  starts_.clear();
  const std::size_t count = ReplaceEveryInto(line_, find, replacement, scratch_, &starts_);
  if (count == 0) return 0;
  line_.swap(scratch_);
  if (replacement.find('|') != std::string_view::npos) {
    if (index < 236) Mark(236);
    if (index < 295) Mark(295);
  }
  // A code the edit formed overlaps the inserted text or the place where text was cut out.
  std::size_t surveyed = 0;
  for (const std::size_t start : starts_) {
    const std::size_t from =
        std::max(surveyed, start >= kLongestCode ? start - kLongestCode + 1 : 0);
    const std::size_t to = start + replacement.size();
    SurveyRange(from, to, index);
    surveyed = std::max(surveyed, to);
  }
  return count;
}

const std::vector<std::string>& WalkState::Environment() {
  if (!have_environment_) {
    environment_ = context_.Environment();
  }
  have_environment_ = true;
  return environment_;
}

}  // namespace codewash
