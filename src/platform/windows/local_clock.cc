#include "platform/local_clock.h"

#include <windows.h>

#include <cstdio>

namespace codewash {
namespace {

// The C runtime's localtime ignores zone names in TZ; the system's own clock does not.
SYSTEMTIME LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

std::string ThreeNumbers(const char* format, int a, int b, int c) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

std::string LocalDate() {
  const SYSTEMTIME now = LocalNow();
  return ThreeNumbers("%02d-%02d-%04d", now.wMonth, now.wDay, now.wYear);
}

std::string LocalTime() {
  const SYSTEMTIME now = LocalNow();
  return ThreeNumbers("%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
}

}  // namespace codewash
