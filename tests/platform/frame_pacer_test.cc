#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace codewash {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

// What a renderer does with the pacer: ask on every change, draw when due.
struct PacedRenderer {
  FramePacer pacer;
  int frames = 0;
  void Change(std::uint64_t now_ns) {
    pacer.Ask();
    Flush(now_ns);
  }
  void Flush(std::uint64_t now_ns) {
    if (!pacer.waiting() || !pacer.Due(now_ns)) return;
    pacer.Drawn(now_ns);
    ++frames;
  }
};

TEST(FramePacer, AThousandChangesInASecondGiveAboutThirtyFramesAndTheLastOneWaits) {
  PacedRenderer renderer;
  for (int i = 0; i < 1000; ++i) renderer.Change(i * kMs);
  EXPECT_LE(renderer.frames, 31);  // 30 a second, and the first at once
  EXPECT_GE(renderer.frames, 25);  // and the pacing still lets frames through
  ASSERT_TRUE(renderer.pacer.WaitingDue());
  EXPECT_LE(*renderer.pacer.WaitingDue(), 1033 * kMs);
}

TEST(FramePacer, TheFirstFrameIsDueAtOnceAndAHeldOneExactlyAFrameTimeAfterTheLast) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.Due(0));
  EXPECT_FALSE(pacer.WaitingDue());
  pacer.Drawn(0);  // a frame at time 0 still counts as drawn
  EXPECT_FALSE(pacer.Due(1));

  pacer.Ask();
  ASSERT_TRUE(pacer.WaitingDue());
  EXPECT_EQ(*pacer.WaitingDue(), FramePacer::kFrameNanoseconds);
  EXPECT_FALSE(pacer.Due(FramePacer::kFrameNanoseconds - 1));
  EXPECT_TRUE(pacer.Due(FramePacer::kFrameNanoseconds));

  pacer.Drawn(100 * kMs);
  EXPECT_FALSE(pacer.waiting());
  EXPECT_FALSE(pacer.WaitingDue());
  EXPECT_FALSE(pacer.Due(100 * kMs + FramePacer::kFrameNanoseconds - 1));
  EXPECT_TRUE(pacer.Due(100 * kMs + FramePacer::kFrameNanoseconds));
}

}  // namespace
}  // namespace codewash
