#include "codes/day_number.h"

#include "codes/read_number.h"

namespace codewash {
namespace {

// Bytes `from` (0-based) onward, at most `count`; nothing past the end.
std::string_view Part(std::string_view text, std::size_t from, std::size_t count) {
  return from >= text.size() ? std::string_view() : text.substr(from, count);
}

}  // namespace

std::int32_t DayNumber(std::string_view date) {
  // Month, day, year and the month term are 16-bit; the two large products and the sum are
  // 32-bit. Every division truncates toward zero, as the original integer arithmetic did.
  std::int16_t month = ReadNumber(Part(date, 0, 2));
  const std::int16_t day = ReadNumber(Part(date, 3, 2));
  std::int16_t year = ReadNumber(Part(date, 6, std::string_view::npos));
  if (year < 1583) year = static_cast<std::int16_t>(year + 1900);
  if (month > 2) {
    month = static_cast<std::int16_t>(month - 3);
  } else {
    month = static_cast<std::int16_t>(month + 9);
    year = static_cast<std::int16_t>(year - 1);
  }
  const auto month_days = static_cast<std::int16_t>((153 * month + 2) / 5);
  const std::int32_t centuries = std::int32_t{146097} * (year / 100) / 4;
  const std::int32_t years = std::int32_t{1461} * (year % 100) / 4;
  return centuries + years + month_days + day + 1721119;
}

std::int32_t DaysBetween(std::string_view first, std::string_view second) {
  const std::int32_t difference = DayNumber(first) - DayNumber(second);
  return difference < 0 ? -difference : difference;
}

}  // namespace codewash
