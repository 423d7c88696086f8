#pragma once

#include <string>

namespace codewash {

/// Today's date on the machine's local clock, "MM-DD-YYYY". Safe from any thread.
std::string LocalDate();
/// The time of day on the machine's local clock, "HH:MM:SS". Safe from any thread.
std::string LocalTime();

}  // namespace codewash
