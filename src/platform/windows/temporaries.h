#pragma once

#include <string>

namespace codewash {

// The temporaries of the outputs not yet put in place, where the Ctrl handler's thread can
// reach them: when Windows is about to end the process (a second Ctrl-C, a closed console
// whose run did not end in time), they are removed first, so nothing of a run is left beside
// its outputs. Process-wide, like the handler itself.

/// Notes the temporary `path` (a Windows path) that this process has just created.
void NoteTemporary(const std::wstring& path);
/// Forgets `path` once it is committed or removed; a name never noted is fine.
void ForgetTemporary(const std::wstring& path);
/// Removes every noted temporary; one still open goes when the process ends.
void RemoveNotedTemporaries();

}  // namespace codewash
