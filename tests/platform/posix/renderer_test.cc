/*
 * Drives a TerminalRenderer with made-up times and records what it sends, to show that frames are
 * paced without losing the last change. Present draws at once or holds the frame back, PendingDue
 * tells when a held one may go out, FlushDue sends it at that time, and Finish sends what is left
 * followed by the restore text. No test waits on a real clock.
 */
#include "platform/posix/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace codewash {
namespace {

constexpr std::uint64_t kMillisecond = 1'000'000;

// A renderer whose frames land in `writes`, one entry for each write.
class RendererSink : public ::testing::Test {
 protected:
  std::string WrittenSince(std::size_t first) const {
    std::string text;
    for (std::size_t i = first; i < writes_.size(); ++i) text += writes_[i];
    return text;
  }
  // Declared before renderer_, so it outlives the renderer whose callback appends to it.
  std::vector<std::string> writes_;
  TerminalRenderer renderer_{true, [this](std::string_view bytes) {
                               writes_.emplace_back(bytes);
                               return true;
                             }};
  Screen screen_;
};

TEST_F(RendererSink, AThousandChangesInASecondGiveAboutThirtyFramesAndTheLastScreenAtTheEnd) {
  ASSERT_TRUE(renderer_.active());
  for (int i = 0; i < 1000; ++i) {
    screen_.Write(1, 1, std::to_string(1000 + i), 7, 0);
    if (i == 999) screen_.Write(10, 1, "LAST", 14, 1);
    renderer_.Present(screen_, i * kMillisecond);
  }
  const std::size_t frames = writes_.size();
  EXPECT_LE(frames, 31u);  // 30 a second, and the first at once
  EXPECT_GE(frames, 25u);  // and the pacing still lets frames through
  EXPECT_EQ(WrittenSince(0).find("LAST"), std::string::npos) << "the last change is held back";
  ASSERT_TRUE(renderer_.PendingDue());
  // The last change comes at 999 ms; about 33 ms of waiting puts the held frame at 1033 ms at the
  // latest.
  EXPECT_LE(*renderer_.PendingDue(), 1033 * kMillisecond);

  renderer_.Finish(screen_);
  EXPECT_NE(WrittenSince(frames).find("LAST"), std::string::npos);
  EXPECT_FALSE(renderer_.active());
  renderer_.Present(screen_, 5000 * kMillisecond);
  EXPECT_EQ(writes_.back(), renderer_.restore_text()) << "nothing is drawn after Finish";
}

TEST_F(RendererSink, AHeldFrameIsDrawnOnceItsTimeHasCome) {
  screen_.Write(1, 1, "first", 7, 0);
  renderer_.Present(screen_, 100 * kMillisecond);
  ASSERT_EQ(writes_.size(), 1u);
  renderer_.Present(screen_, 101 * kMillisecond);  // nothing moved: nothing to draw
  EXPECT_FALSE(renderer_.PendingDue());

  screen_.Write(2, 1, "second", 7, 0);
  renderer_.Present(screen_, 110 * kMillisecond);
  EXPECT_EQ(writes_.size(), 1u);
  ASSERT_TRUE(renderer_.PendingDue());
  const std::uint64_t due = *renderer_.PendingDue();
  EXPECT_GT(due, 110 * kMillisecond);
  EXPECT_LE(due, 134 * kMillisecond);
  // One nanosecond early must send nothing; the same call at the due time sends the held frame.
  renderer_.FlushDue(due - 1);
  EXPECT_EQ(writes_.size(), 1u);
  renderer_.FlushDue(due);
  ASSERT_EQ(writes_.size(), 2u);
  EXPECT_NE(writes_[1].find("second"), std::string::npos);
  EXPECT_FALSE(renderer_.PendingDue());
}

}  // namespace
}  // namespace codewash
