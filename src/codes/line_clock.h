#pragma once

#include <string>

namespace codewash {

struct LineContext;

/// Today's date "MM-DD-YYYY" and the time of day "HH:MM:SS" as the rewriting of one line sees
/// them: each is read at most once, on first use, so every step that rewrites
/// the line shows the same date and time even when the line is worked on across midnight.
/// The context says where they come from.
class LineClock {
 public:
  explicit LineClock(const LineContext& context) : context_(context) {}
  LineClock(const LineClock&) = delete;
  LineClock& operator=(const LineClock&) = delete;

  /// Today's date, read on the first call.
  const std::string& Date();
  /// The time of day, read on the first call.
  const std::string& Time();

 private:
  const LineContext& context_;
  std::string date_, time_;
  bool have_date_ = false, have_time_ = false;
};

}  // namespace codewash
