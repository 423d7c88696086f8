#pragma once

#include <cstdint>
#include <optional>

namespace codewash {

/// When a renderer may draw: at most one frame every kFrameNanoseconds (about 30 a
/// second), the first at once; a frame asked for sooner waits for its time. Both hosts'
/// renderers pace through it, so a fast run is never held up by the terminal.
class FramePacer {
 public:
  /// The shortest time between two frames.
  static constexpr std::uint64_t kFrameNanoseconds = 33'000'000;

  /// True when a frame asked for at `now_ns` may be drawn at once.
  bool Due(std::uint64_t now_ns) const {
    return !drawn_once_ || now_ns - last_frame_ns_ >= kFrameNanoseconds;
  }
  /// Something changed: a frame waits to be drawn.
  void Ask() { waiting_ = true; }
  bool waiting() const { return waiting_; }
  /// A frame was drawn at `now_ns`; none waits any more.
  void Drawn(std::uint64_t now_ns) {
    last_frame_ns_ = now_ns;
    drawn_once_ = true;
    waiting_ = false;
  }
  /// When the waiting frame may be drawn; empty when none waits.
  std::optional<std::uint64_t> WaitingDue() const {
    if (!waiting_) return std::nullopt;
    return last_frame_ns_ + kFrameNanoseconds;
  }
  bool drawn_once() const { return drawn_once_; }
  /// When the last frame was drawn (0 before the first).
  std::uint64_t last_frame_ns() const { return last_frame_ns_; }

 private:
  std::uint64_t last_frame_ns_ = 0;
  bool drawn_once_ = false;
  bool waiting_ = false;
};

}  // namespace codewash
