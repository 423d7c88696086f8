#include "platform/windows/error_codes.h"

#include <gtest/gtest.h>

#include "platform/host.h"

namespace codewash {
namespace {

// Windows' own numbers, so the table is checked against what GetLastError really returns.
TEST(FailureCodeFromWindowsError, MapsEachErrorToTheProgramsCode) {
  struct Case {
    unsigned long error;
    int code;
  };
  const Case cases[] = {
      {2, 53},   {3, 76},   {4, 67},   {5, 70},   {6, 52},    {8, 7},     {15, 68},
      {19, 75},  {21, 71},  {23, 72},  {32, 70},  {33, 70},   {39, 61},   {53, 76},
      {80, 58},  {112, 61}, {123, 64}, {161, 64}, {183, 58},  {206, 64},  {267, 76},
      {1455, 7}, {17, 74},  {145, 75}, {55, 68},  {1921, 76}, {1117, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(FailureCodeFromWindowsError(c.error), c.code);
  }
  // A pipe's reader that went away closed the output; that is no device fault.
  EXPECT_EQ(FailureCodeFromWindowsError(109), kOutputClosed);  // ERROR_BROKEN_PIPE
  EXPECT_EQ(FailureCodeFromWindowsError(232), kOutputClosed);  // ERROR_NO_DATA
}

TEST(FailureCodeFromWindowsError, UnknownErrorIsADeviceError) {
  EXPECT_EQ(FailureCodeFromWindowsError(0), 57);
  EXPECT_EQ(FailureCodeFromWindowsError(1), 57);  // ERROR_INVALID_FUNCTION
  EXPECT_EQ(FailureCodeFromWindowsError(99999), 57);
}

}  // namespace
}  // namespace codewash
