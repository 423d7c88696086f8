/*
 * Checks the conversion of a month-day-year text to a Julian day number, and the distance between
 * two such texts, against fixed values.
 */
#include "codes/day_number.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

// Odd texts still give a number: the empty one gives 2414989, which is 30 November 1899, or day 0
// of month 0 of 1900.
TEST(DayNumber, JulianDayNumbersAndOddTexts) {
  const struct {
    std::string date;
    int expected;
  } kCases[] = {
      {"01-01-2000", 2451545}, {"12-21-1994", 2449708}, {"12-21-94", 2449708},
      {"01-01-2026", 2461042}, {"03-01-1900", 2415080}, {"01-01-1583", 2299239},
      {"", 2414989},           {"-1--5--50", 2396692},  {"99-99--32768", -9550150},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DayNumber(c.date), c.expected);
  }
}

// A two-digit year belongs to the 1900s, so "12-21-26" is 100 * 365 + 25 leap days = 36525 before
// 2026.
TEST(DaysBetween, CountsEitherWayRound) {
  const struct {
    std::string first, second;
    int expected;
  } kCases[] = {
      {"12-27-1994", "12-21-1994", 6},   {"12-21-1994", "12-27-1994", 6},
      {"12-27-2026", "01-01-2026", 360}, {"02-28-2000", "03-01-2000", 2},
      {"02-28-1900", "03-01-1900", 1},   {"12-21-94", "12-21-1994", 0},
      {"12-21-26", "12-21-2026", 36525},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first + " " + c.second);
    EXPECT_EQ(DaysBetween(c.first, c.second), c.expected);
  }
}

}  // namespace
}  // namespace codewash
