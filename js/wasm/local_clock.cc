// The module has no clock of its own (a standalone module imports none): the package's loader
// always gives the date and time, so the library's local clock is never read here.
#include "platform/local_clock.h"

namespace codewash {

std::string LocalDate() { return "01-01-1980"; }
std::string LocalTime() { return "00:00:00"; }

}  // namespace codewash
