/*
 * Checks the two conversions between a nanosecond clock and a 32-bit tick count. TicksAt is pinned
 * by exact values, from the edge of the first tick to ten years of uptime, where an accumulated
 * rounding error or an overflow would show. NextTickAt is then held against TicksAt, so the second
 * test relies on the first.
 */
#include "platform/bios_ticks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace codewash {
namespace {

constexpr std::uint64_t kSecond = 1'000'000'000;

TEST(TicksAt, CountsExactlyWithoutDrift) {
  struct Case {
    std::uint64_t ns;
    std::uint32_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54925401, 0},  // tick 1 begins at 65536 timer cycles: 54925401.15 ns
      {54925402, 1},
      {kSecond, 18},
      {3600 * kSecond, 65543},
      {86400 * kSecond, 1573042},
      // Ten years of uptime: no overflow, and the count wraps at 2^32 as a 32-bit counter.
      {3650ULL * 86400 * kSecond, 1446638470},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ns);
    EXPECT_EQ(TicksAt(c.ns), c.ticks);
  }
}

TEST(NextTickAt, IsTheFirstNanosecondOfTheNextTick) {
  const std::uint64_t samples[] = {0,
                                   1,
                                   54925401,
                                   54925402,
                                   kSecond,
                                   kSecond + 7,
                                   86400 * kSecond,
                                   3650ULL * 86400 * kSecond,
                                   123456789012345678ULL};
  for (std::uint64_t ns : samples) {
    SCOPED_TRACE(ns);
    const std::uint64_t next = NextTickAt(ns);
    EXPECT_GT(next, ns);
    // The cast keeps the sum in 32 bits, so a step from 4294967295 to 0 also counts as one tick.
    EXPECT_EQ(TicksAt(next), static_cast<std::uint32_t>(TicksAt(ns) + 1));
    EXPECT_EQ(TicksAt(next - 1), TicksAt(ns));
  }
}

}  // namespace
}  // namespace codewash
