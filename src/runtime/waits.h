#pragma once

#include <cstdint>

namespace codewash {

struct Run;

/// Returns at once for 0; else waits until the tick count has changed `count` times, so the
/// first tick may be partly over when the wait starts.
void WaitTicks(Run& run, std::uint16_t count);
/// Sounds a tone; one asked for while another sounds waits for it to end. Does not wait for
/// the new tone.
void Tone(Run& run, int hz, double ticks);
/// Pauses `seconds` seconds or until a key is pressed; the key is taken off the keyboard.
void PauseOrKey(Run& run, double seconds);
/// Lets the host show the screen as it is now; cheap, the host limits its frame rate.
void ShowScreen(Run& run);

}  // namespace codewash
