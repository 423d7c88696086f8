#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/host.h"

namespace codewash {

/// The one progress line a batch keeps on standard error of a terminal (as ninja's line
/// printer keeps its status): written in place of the last one, at most about ten times a
/// second, and erased before any other line goes out. Off, it shows nothing.
class StatusLine {
 public:
  /// `calls` is held around the host's calls that other threads may make at the same time.
  StatusLine(Host& host, std::mutex& calls, bool on) : host_(host), calls_(calls), on_(on) {}

  bool on() const { return on_; }
  /// Shows `line` now.
  void Show(std::string_view line);
  /// True when a new line may replace the one shown: two ticks (110 ms) after it.
  bool Due();
  /// Erases the line shown, if any, before another line is written; the caller holds `calls`.
  void Erase();

 private:
  Host& host_;
  std::mutex& calls_;
  const bool on_;
  bool shown_ = false;
  std::uint32_t shown_at_ = 0;
};

}  // namespace codewash
