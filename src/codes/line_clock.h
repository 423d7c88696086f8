#pragma once

#include <string>

namespace codewash {

struct Run;

/// Today's date "MM-DD-YYYY" and the time of day "HH:MM:SS" as the rewriting of one line sees
/// them: each is read from the host at most once, on first use, so every step that rewrites
/// the line shows the same date and time even when the line is worked on across midnight.
/// A run that must not ask the host (a worker's) gives its readings instead.
class LineClock {
 public:
  explicit LineClock(Run& run) : run_(run) {}
  LineClock(const LineClock&) = delete;
  LineClock& operator=(const LineClock&) = delete;

  /// Today's date, read on the first call.
  const std::string& Date();
  /// The time of day, read on the first call.
  const std::string& Time();

 private:
  Run& run_;
  std::string date_, time_;
  bool have_date_ = false, have_time_ = false;
};

}  // namespace codewash
