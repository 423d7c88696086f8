#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// One rewriting case as the fuzz target reads it from raw bytes: byte 0 picks the date and
/// byte 1 the time (from fixed lists, or with the high bit set, from the next environment
/// field); then "\0"-separated environment strings up to the first "\n"; the rest is the line.
struct FuzzCase {
  std::string date;
  std::string time;
  std::vector<std::string> environment;
  std::string line;
};

inline constexpr std::size_t kFuzzLineLimit = 600;  // keeps the literal walk fast

inline const char* const kFuzzDates[] = {"12-21-1994", "12-30-1994", "01-01-2026", "12-27-2025",
                                         "09-05-2026", "02-29-2000", "03-01-1900", "12-31-1999",
                                         "1-2-3",      "",           "99-99-99999"};
inline const char* const kFuzzTimes[] = {"13:05:00", "09:30:59", "00:00:00", "23:59:59", "9:5"};

inline FuzzCase DecodeFuzzCase(const std::uint8_t* data, std::size_t size) {
  FuzzCase result;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::uint8_t date_pick = size > 0 ? data[0] : 0;
  const std::uint8_t time_pick = size > 1 ? data[1] : 0;
  std::string_view rest = size > 2 ? bytes.substr(2) : std::string_view();
  const std::size_t newline = rest.find('\n');
  std::string_view fields = rest.substr(0, newline);
  result.line = std::string(newline == std::string_view::npos ? std::string_view()
                                                              : rest.substr(newline + 1));
  if (result.line.size() > kFuzzLineLimit) result.line.resize(kFuzzLineLimit);
  std::vector<std::string> parts;
  for (std::size_t from = 0; from <= fields.size() && !fields.empty();) {
    const std::size_t end = std::min(fields.find('\0', from), fields.size());
    parts.emplace_back(fields.substr(from, end - from));
    from = end + 1;
  }
  std::size_t next = 0;
  auto take = [&](std::uint8_t pick, const char* const* list, std::size_t count) {
    if ((pick & 0x80) != 0 && next < parts.size()) return parts[next++];
    return std::string(list[pick % count]);
  };
  result.date = take(date_pick, kFuzzDates, std::size(kFuzzDates));
  result.time = take(time_pick, kFuzzTimes, std::size(kFuzzTimes));
  for (; next < parts.size() && result.environment.size() < 6; ++next) {
    result.environment.push_back(parts[next].substr(0, 64));
  }
  return result;
}

/// The bytes DecodeFuzzCase turns back into a case with the first fixed date and time.
inline std::string EncodeFuzzCase(const std::vector<std::string>& environment,
                                  std::string_view line, std::uint8_t date_pick = 0) {
  std::string bytes;
  bytes.push_back(static_cast<char>(date_pick));
  bytes.push_back('\0');
  for (std::size_t i = 0; i < environment.size(); ++i) {
    if (i != 0) bytes.push_back('\0');
    bytes += environment[i];
  }
  bytes.push_back('\n');
  bytes += line;
  return bytes;
}

}  // namespace codewash
