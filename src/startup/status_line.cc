/*
 * Writes the progress line and times it by host ticks; Show and Due lock the shared mutex
 * themselves, while Erase relies on its caller.
 */
#include "startup/status_line.h"

namespace codewash {

void StatusLine::Show(std::string_view line) {
  if (!on_) return;
  std::lock_guard lock(calls_);
  shown_at_ = host_.Ticks();
  host_.ShowStatus(line);
  shown_ = true;
}

bool StatusLine::Due() {
  if (!on_) return false;
  std::lock_guard lock(calls_);
  // A tick is 55 ms.
  return host_.Ticks() - shown_at_ >= 2;
}

void StatusLine::Erase() {
  if (shown_) host_.ShowStatus("");
  shown_ = false;
}

}  // namespace codewash
