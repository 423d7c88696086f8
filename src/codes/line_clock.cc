/*
 * Caches each reading behind its own flag, so even an empty answer is not asked for again.
 */
#include "codes/line_clock.h"

#include "codes/line_context.h"

namespace codewash {

const std::string& LineClock::Date() {
  if (!have_date_) date_ = context_.Date();
  have_date_ = true;
  return date_;
}

const std::string& LineClock::Time() {
  if (!have_time_) time_ = context_.Time();
  have_time_ = true;
  return time_;
}

}  // namespace codewash
