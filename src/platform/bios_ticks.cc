#include "platform/bios_ticks.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace codewash {
namespace {

// The PC timer runs at 1193182 Hz and the BIOS counts one tick every 65536 of its cycles.
constexpr std::uint64_t kTimerHz = 1193182;
constexpr std::uint64_t kCyclesPerTick = 65536;
constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;

// Timer cycles completed by `ns`, floored. Seconds and the rest are converted apart, so the
// products stay far inside 64 bits and nothing is lost to rounding.
std::uint64_t CyclesAt(std::uint64_t ns) {
  return ns / kNanosecondsPerSecond * kTimerHz +
         ns % kNanosecondsPerSecond * kTimerHz / kNanosecondsPerSecond;
}

}  // namespace

#ifdef _WIN32
std::uint64_t MonotonicNanoseconds() {
  // The performance counter: monotonic, and unlike GetTickCount finer than a BIOS tick.
  LARGE_INTEGER frequency{}, count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  const auto hz = static_cast<std::uint64_t>(frequency.QuadPart);
  const auto counts = static_cast<std::uint64_t>(count.QuadPart);
  return counts / hz * kNanosecondsPerSecond + counts % hz * kNanosecondsPerSecond / hz;
}
#else
std::uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
         static_cast<std::uint64_t>(now.tv_nsec);
}
#endif

std::uint32_t TicksAt(std::uint64_t ns) {
  return static_cast<std::uint32_t>(CyclesAt(ns) / kCyclesPerTick);
}

std::uint64_t NextTickAt(std::uint64_t ns) {
  // The first cycle of the next tick, then the first nanosecond at which it has begun:
  // ceil(cycles * 1e9 / kTimerHz), again split so nothing overflows.
  const std::uint64_t cycles = (CyclesAt(ns) / kCyclesPerTick + 1) * kCyclesPerTick;
  const std::uint64_t whole = cycles / kTimerHz;
  const std::uint64_t rest = cycles % kTimerHz;
  return whole * kNanosecondsPerSecond + (rest * kNanosecondsPerSecond + kTimerHz - 1) / kTimerHz;
}

}  // namespace codewash
