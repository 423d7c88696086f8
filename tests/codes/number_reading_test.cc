/*
 * Runs the three small text helpers, for numbers, dates and "="-separated words, through tables of
 * input and expected result. They are independent here: each test calls its own helper and shares
 * no state with the others.
 */
#include <gtest/gtest.h>

#include <string>

#include "codes/day_number.h"
#include "codes/equals_words.h"
#include "codes/read_number.h"

namespace codewash {
namespace {

// Results wrap into 16 signed bits, so "40000" gives 40000 - 65536 = -25536. Rounding comes before
// the wrap: "65535.5" goes to the even 65536 and then to 0. Twenty nines give -1, where a double
// would have rounded them to a multiple of 65536 and given 0.
TEST(ReadNumber, ReadsRoundsAndWraps) {
  const struct {
    std::string text;
    int expected;
  } kCases[] = {
      {"12", 12},        {" 7", 7},
      {"\t9", 9},        {"-5", -5},
      {"+8", 8},         {"1 2", 12},
      {"1-2", 1},        {"--1", 0},
      {"", 0},           {"abc", 0},
      {"2.5", 2},        {"3.5", 4},
      {"2.51", 3},       {"2.4999", 2},
      {"-2.5", -2},      {"-3.5", -4},
      {"-2.6", -3},      {".5", 0},
      {"0.5000001", 1},  {"9.9.9", 10},
      {"32767", 32767},  {"32768", -32768},
      {"40000", -25536}, {"65536", 0},
      {"-32769", 32767}, {"99999999999999999999", -1},
      {"65535.5", 0},    {"1e3", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(c.text), c.expected);
  }
}

// Two-digit and four-digit forms of 1994 must agree, and nothing is rejected, not even a month of
// 99.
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

// The distance has no sign, and the leap rule shows in February: 2 days across its end in 2000, 1
// in 1900.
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

// A run of "=" parts words just as a single one does, so "===" holds no word at all.
TEST(SplitAtEquals, TwoWordsRunsOfSeparatorsCountAsOne) {
  const struct {
    std::string text, first, second;
  } kCases[] = {
      {"NAME=value", "NAME", "value"},
      {"@ENV=PATH@", "@ENV", "PATH@"},
      {"==a==b==c", "a", "b"},
      {"ENV=", "ENV", ""},
      {"", "", ""},
      {"===", "", ""},
      {"solo", "solo", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const EqualsWords words = SplitAtEquals(c.text);
    EXPECT_EQ(words.first, c.first);
    EXPECT_EQ(words.second, c.second);
  }
}

}  // namespace
}  // namespace codewash
