/*
 * Routes the three readings through one template, which picks field and source method by member
 * pointer, and turns failures into exceptions.
 */
#include "codes/line_context.h"

namespace codewash {
namespace {

// The fixed reading when there are readings, else the source's answer, else nothing.
template <typename Value>
Value Reading(const LineContext& context, Value LineReadings::*fixed,
              Value (ReadingSource::*ask)()) {
  // An empty fixed field still counts: the source is not asked.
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

void LineContext::Fail(int code, std::string cause) const {
  // The group is read here, before unwinding lets LineGroupScope restore the caller's.
  throw HandedBackFailure{code, group, std::move(cause)};
}

}  // namespace codewash
