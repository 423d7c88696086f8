// Waits, tones and pauses above the seam, on the simulated machine's virtual clock.
#include "runtime/waits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/run.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

TEST(WaitTicks, AdvancesExactlyTheCount) {
  for (std::uint16_t count : {0, 1, 6, 16, 1000}) {
    SCOPED_TRACE(count);
    SimHost sim;
    codewash::Run run(sim);
    sim.SetTicks(500);
    WaitTicks(run, count);
    EXPECT_EQ(sim.Ticks(), 500u + count);
  }
}

TEST(PauseOrKey, AKeyEndsThePauseWhenItComes) {
  SimHost sim;
  codewash::Run run(sim);
  sim.SetTicks(0);
  sim.PressKeyAt(30);
  PauseOrKey(run, 10);
  EXPECT_EQ(sim.Ticks(), 30u);
  EXPECT_FALSE(sim.KeyPressed());  // the key was taken
  // Without a key the pause lasts its ten seconds: 182.04 ticks, so 183 whole ones.
  PauseOrKey(run, 10);
  EXPECT_EQ(sim.Ticks(), 30u + 183);
}

TEST(Tone, OneAskedForWhileAnotherSoundsWaitsForItsEnd) {
  SimHost sim;
  codewash::Run run(sim);
  sim.SetTicks(100);
  Tone(run, 1000, 2);
  Tone(run, 300, 1);
  EXPECT_EQ(sim.Ticks(), 102u);  // the program goes on while the second one sounds
  Tone(run, 1000, 1.5);
  Tone(run, 100, 0.5);
  EXPECT_EQ(sim.tones(), (std::vector<SimHost::ToneRecord>{
                             {1000, 2, 100}, {300, 1, 102}, {1000, 1.5, 103}, {100, 0.5, 105}}));
  // A tone asked for after the last has ended starts at once.
  WaitTicks(run, 10);
  Tone(run, 440, 3);
  EXPECT_EQ(sim.tones().back().start, 115u);
}

// What each wait costs on the virtual clock, with someone watching and without.
TEST(Waits, OnlyTheRetryPauseRunsWithNobodyWatching) {
  struct Case {
    const char* name;
    std::function<void(codewash::Run&)> wait;
    std::uint32_t watched;  // ticks with a terminal
    std::size_t tones;
    bool runs_unwatched;
  };
  for (const Case& c : {
           Case{"WaitTicks", [](codewash::Run& run) { WaitTicks(run, 16); }, 16, 0, false},
           Case{"two tones",
                [](codewash::Run& run) {
                  Tone(run, 1500, 20);
                  Tone(run, 1000, 10);
                },
                20, 2, false},
           Case{"PauseOrKey", [](codewash::Run& run) { PauseOrKey(run, 10); }, 183, 0, false},
           Case{"PauseBeforeRetry", [](codewash::Run& run) { PauseBeforeRetry(run, 5); }, 92, 0,
                true},
       }) {
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (terminal ? " watched" : " no terminal"));
      SimHost sim;
      sim.terminal = terminal;
      codewash::Run run(sim);
      sim.SetTicks(0);
      EXPECT_EQ(AnyoneWatching(run), terminal);
      c.wait(run);
      const bool runs = terminal || c.runs_unwatched;
      EXPECT_EQ(sim.Ticks(), runs ? c.watched : 0u);
      EXPECT_EQ(sim.tones().size(), terminal ? c.tones : 0u);
    }
  }
}

TEST(PauseBeforeRetry, AKeyEndsItEarly) {
  SimHost sim;
  codewash::Run run(sim);
  sim.SetTicks(0);
  sim.PressKeyAt(10);
  PauseBeforeRetry(run, 5);
  EXPECT_EQ(sim.Ticks(), 10u);
}

}  // namespace
}  // namespace codewash
