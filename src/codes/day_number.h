#pragma once

#include <cstdint>
#include <string_view>

namespace codewash {

/// The day number of a date "MM-DD-YYYY" or "MM-DD-YY" (a year below 1583 counts from 1900);
/// the Julian day number for a valid Gregorian date. Month, day and year are read with
/// ReadNumber from bytes 1-2, 4-5 and 7 on; any text gives some number and never fails.
std::int32_t DayNumber(std::string_view date);

/// The days between two dates, |DayNumber(first) - DayNumber(second)|; never negative.
std::int32_t DaysBetween(std::string_view first, std::string_view second);

}  // namespace codewash
