#include "platform/posix/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace codewash {
namespace {

TEST(MeasureFreeMemory, FiguresStayInsideTheLimits) {
  const Host::Memory memory = MeasureFreeMemory();
  EXPECT_GT(memory.general, 0u);
  EXPECT_EQ(memory.string_space, memory.general);
  rlimit stack{};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &stack), 0);
  const std::uint64_t limit = stack.rlim_cur == RLIM_INFINITY
                                  ? 8 * 1024 * 1024
                                  : static_cast<std::uint64_t>(stack.rlim_cur);
  EXPECT_GT(memory.stack, 0u);
  EXPECT_LT(memory.stack, limit);  // some of the stack is in use by this test
}

}  // namespace
}  // namespace codewash
