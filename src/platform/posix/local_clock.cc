/*
 * Formats the local date as MM-DD-YYYY and the time as HH:MM:SS; each call reads the clock afresh,
 * so a date and a time taken around midnight may not match.
 */
#include "platform/local_clock.h"

#include <cstdio>
#include <ctime>

namespace codewash {
namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::string LocalDate() {
  const std::tm now = LocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.tm_mon + 1, now.tm_mday,
                now.tm_year + 1900);
  return text;
}

std::string LocalTime() {
  const std::tm now = LocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  return text;
}

}  // namespace codewash
