#pragma once

#include <cstdint>

namespace codewash {

struct Run;

/// True when someone can see the screen. The waits and tones below exist only for such a
/// person and are skipped without one; the pause before a retry is not.
bool AnyoneWatching(Run& run);
/// Returns at once for 0 or with nobody watching; else waits until the tick count has changed
/// `count` times, so the first tick may be partly over when the wait starts.
void WaitTicks(Run& run, std::uint16_t count);
/// Sounds a tone; one asked for while another sounds waits for it to end. Does not wait for
/// the new tone. Silent and at once with nobody watching.
void Tone(Run& run, int hz, double ticks);
/// Pauses `seconds` seconds or until a key is pressed; the key is taken off the keyboard.
/// Returns at once with nobody watching.
void PauseOrKey(Run& run, double seconds);
/// The pause before a denied access is tried again: `seconds` seconds or until a key, whether
/// or not anyone watches, since it gives the other program time to let go of the file.
void PauseBeforeRetry(Run& run, double seconds);
/// Lets the host show the screen as it is now, the pending echo painted first; the host
/// limits its frame rate.
void ShowScreen(Run& run);
/// ShowScreen when the host would draw a frame now; else nothing, so lines echoed between
/// frames cost only their keeping.
void ShowScreenIfDue(Run& run);
/// Puts the echoed lines still pending into the current window's cells.
void PaintPendingEcho(Run& run);

}  // namespace codewash
