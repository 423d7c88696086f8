#include "codes/line_clock.h"

#include "runtime/run.h"

namespace codewash {

const std::string& LineClock::Date() {
  if (!have_date_) date_ = run_.readings ? run_.readings->date : run_.host.Date();
  have_date_ = true;
  return date_;
}

const std::string& LineClock::Time() {
  if (!have_time_) time_ = run_.readings ? run_.readings->time : run_.host.Time();
  have_time_ = true;
  return time_;
}

}  // namespace codewash
