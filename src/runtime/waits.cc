/*
 * The waits poll the host's tick count in loops that check for a signal, present the screen and
 * idle, so the display stays current and a signal can end the run mid-wait.
 */
#include "runtime/waits.h"

#include "runtime/end_on_signal.h"
#include "runtime/run.h"

namespace codewash {
namespace {

// About 18.2, so 10 seconds give a limit of 182.07 and the pause runs out at 183 ticks.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

void PauseForKey(Run& run, double seconds) {
  const std::uint32_t start = run.host.Ticks();
  const double limit = seconds * kTicksPerSecond;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 3 is 5.
  while (run.host.Ticks() - start < limit) {
    EndIfSignalled(run);
    if (run.host.KeyPressed()) {
      run.host.ReadKey();
      return;
    }
    ShowScreen(run);
    run.host.Idle();
  }
}

}  // namespace

bool AnyoneWatching(Run& run) { return run.host.HasTerminal(); }

void PaintPendingEcho(Run& run) {
  if (!run.echo.empty()) run.echo.Paint(run.windows);
}

void ShowScreen(Run& run) {
  PaintPendingEcho(run);
  run.host.Present(run.screen);
}

void ShowScreenIfDue(Run& run) {
  if (run.host.FrameDue()) ShowScreen(run);
}

void WaitTicks(Run& run, std::uint16_t count) {
  if (!AnyoneWatching(run)) return;
  std::uint32_t last = run.host.Ticks();
  for (std::uint32_t changes = 0; changes < count;) {
    EndIfSignalled(run);
    ShowScreen(run);
    run.host.Idle();
    const std::uint32_t now = run.host.Ticks();
    // Adds the whole difference, so a pass that spans three ticks counts as three.
    changes += now - last;
    last = now;
  }
}

void Tone(Run& run, int hz, double ticks) {
  if (!AnyoneWatching(run)) return;
  while (run.host.Ticks() < run.tone_end) {
    EndIfSignalled(run);
    ShowScreen(run);
    run.host.Idle();
  }
  run.host.StartTone(hz, ticks);
  // A tone of 2 ticks started at tick 100 holds the next one back until 102.
  run.tone_end = run.host.Ticks() + ticks;
}

void PauseOrKey(Run& run, double seconds) {
  if (AnyoneWatching(run)) PauseForKey(run, seconds);
}

void PauseBeforeRetry(Run& run, double seconds) { PauseForKey(run, seconds); }

}  // namespace codewash
