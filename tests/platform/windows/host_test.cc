/*
 * Tests the Windows host against the system's own answers: ticks against the performance counter,
 * the date against local time, free stack against the thread's limits. Timing checks use bounds
 * instead of exact values, since a sleep may last longer than asked. The environment test changes
 * variables of the whole process and removes them again at its end. The console test only makes
 * sense without a console and skips itself otherwise.
 */
#include "platform/windows/host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/bios_ticks.h"
#include "platform/windows/memory.h"

namespace codewash {
namespace {

// The text must hold at least from + count characters, so callers assert its size first. The
// unsigned char matters because isdigit is undefined for negative values.
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
  return std::all_of(text.begin() + from, text.begin() + from + count,
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

TEST(WindowsHost, TicksFollowThePerformanceCounterAtTheBiosRate) {
  WindowsHost host;
  const std::uint64_t start_ns = MonotonicNanoseconds();
  const std::uint32_t start = host.Ticks();
  // At least 200 ms, however Sleep rounds: 3.64 ticks.
  while (MonotonicNanoseconds() - start_ns < 200'000'000) Sleep(10);
  // The nanosecond readings enclose the tick readings, so the time they span is never shorter than
  // the ticks'. One extra tick is allowed for rounding: 3.64 ticks that begin halfway through one
  // cross 4 boundaries, while TicksAt gives 3.
  const std::uint32_t end = host.Ticks();
  const std::uint64_t end_ns = MonotonicNanoseconds();
  EXPECT_GE(end - start, 3u);
  // Whatever the sleep really took, the ticks are the clock's nanoseconds in BIOS ticks.
  EXPECT_LE(end - start, TicksAt(end_ns - start_ns) + 1);
}

TEST(WindowsHost, IdleWaitsAboutOneTick) {
  WindowsHost host;
  const std::uint32_t start = host.Ticks();
  for (int i = 0; i < 3; ++i) host.Idle();
  // Three waits need only show two ticks, as each may fall a little short: three of 0.9 make 2.7,
  // which can cross just two boundaries.
  EXPECT_GE(host.Ticks() - start, 2u);
}

TEST(WindowsHost, DateAndTimeHaveTheDosShapes) {
  WindowsHost host;
  const std::string date = host.Date();
  const std::string time = host.Time();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_TRUE(Digits(date, 0, 2) && date[2] == '-' && Digits(date, 3, 2) && date[5] == '-' &&
              Digits(date, 6, 4))
      << date;
  ASSERT_EQ(time.size(), 8u);
  EXPECT_TRUE(Digits(time, 0, 2) && time[2] == ':' && Digits(time, 3, 2) && time[5] == ':' &&
              Digits(time, 6, 2))
      << time;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_EQ(std::stoi(date.substr(6)), now.wYear);  // local time, not the zone-blind C runtime
}

TEST(WindowsHost, EnvironmentHasTheVariablesButNotTheHiddenDriveFolders) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"CODEWASH_PROBE", L"C:\\BBS"));
  // Windows keeps the current folder of each drive in variables whose names begin with "=", so
  // this adds one that must be left out.
  ASSERT_TRUE(SetEnvironmentVariableW(L"=Q:", L"Q:\\HIDDEN"));
  WindowsHost host;
  const std::vector<std::string> strings = host.Environment();
  EXPECT_NE(std::find(strings.begin(), strings.end(), "CODEWASH_PROBE=C:\\BBS"), strings.end());
  for (const std::string& entry : strings) EXPECT_NE(entry.front(), '=') << entry;
  SetEnvironmentVariableW(L"CODEWASH_PROBE", nullptr);
  SetEnvironmentVariableW(L"=Q:", nullptr);
}

TEST(WindowsHost, WithoutAConsoleNothingIsDrawnAndNoKeyComes) {
  // The suite runs with its output in a pipe, as a redirected run does.
  if (GetConsoleWindow() != nullptr) GTEST_SKIP() << "a console is attached";
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so success means the output is not
  // redirected.
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) GTEST_SKIP() << "output is a console";
  WindowsHost host;
  EXPECT_FALSE(host.HasTerminal());
  EXPECT_FALSE(host.KeyPressed());
  EXPECT_EQ(host.ReadKey(), 0);
}

TEST(MeasureFreeMemory, FiguresAreThereAndTheStackIsInUse) {
  const Host::Memory memory = MeasureFreeMemory();
  EXPECT_GT(memory.general, 0u);
  EXPECT_EQ(memory.string_space, memory.general);
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  EXPECT_GT(memory.stack, 0u);
  // The limits span the whole reserved stack, so the free part has to be smaller.
  EXPECT_LT(memory.stack, high - low);  // some of the stack is in use by this test
}

}  // namespace
}  // namespace codewash
