/*
 * Checks how a text is read as a whole number, from plain digits to fractions and values out of
 * range.
 */
#include "codes/read_number.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

// Halves go to the even neighbour ("2.5" to 2, "3.5" to 4). Blanks between digits are skipped,
// while another stray character ends the number, so "1 2" is 12 but "1-2" is 1.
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

}  // namespace
}  // namespace codewash
