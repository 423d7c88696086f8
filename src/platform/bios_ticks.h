#pragma once

#include <cstdint>

namespace codewash {

/// The monotonic clock in nanoseconds: CLOCK_MONOTONIC, or the performance counter on Windows.
std::uint64_t MonotonicNanoseconds();
/// The BIOS tick count (1193182/65536 a second) at monotonic time `ns`, exact, wrapping at
/// 2^32 ticks.
std::uint32_t TicksAt(std::uint64_t ns);
/// The first nanosecond after `ns` at which the tick count has moved on by one.
std::uint64_t NextTickAt(std::uint64_t ns);

}  // namespace codewash
