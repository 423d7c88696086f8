#pragma once

namespace codewash {

struct Run;

/// Exit code of a run that a signal ended: 128 plus the signal's number, as shells report.
inline constexpr int kSignalExitBase = 128;

/// Ends the program, through the same path as every other end (written lines kept, the
/// terminal given back), when a signal has asked it to; returns at once otherwise.
void EndIfSignalled(Run& run);

}  // namespace codewash
