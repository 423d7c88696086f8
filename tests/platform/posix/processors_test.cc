#include "platform/posix/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace codewash {
namespace {

// A process held to fewer processors than the machine has starts only as many threads.
TEST(AllowedProcessors, CountsTheCpuSetNotTheMachine) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  const int allowed = CPU_COUNT(&before);
  EXPECT_EQ(AllowedProcessors(), static_cast<unsigned>(allowed));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  for (int keep : {1, 2}) {
    if (keep > allowed) break;
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int cpu = first, taken = 0; taken < keep; ++cpu) {
      if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &held), ++taken;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
    EXPECT_EQ(AllowedProcessors(), static_cast<unsigned>(keep));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace codewash
