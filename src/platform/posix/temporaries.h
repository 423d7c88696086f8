#pragma once

#include <string>

namespace codewash {

// The temporaries of the outputs not yet put in place, kept where a signal handler can reach
// them: a signal that kills the program removes them on its way out, so nothing of a run is
// left beside its outputs. Process-wide, like the signal handlers themselves.

/// Notes the temporary `path` that this process has just created.
void NoteTemporary(const std::string& path);
/// Forgets `path` once it is committed or removed; a name never noted is fine.
void ForgetTemporary(const std::string& path);
/// Removes every noted temporary. Async-signal-safe: only unlink(), on names no other thread
/// frees meanwhile. For a handler that then lets its signal kill the program.
void RemoveNotedTemporaries();

}  // namespace codewash
