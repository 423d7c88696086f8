#pragma once

#include <string>

namespace codewash {

struct Run;

/// An output the user named, being written into a temporary beside it: the target itself
/// changes only when the temporary is committed.
struct PendingOutput {
  std::string target;     // the name as the user gave it
  std::string temporary;  // the host's name for the temporary
};

/// Removes the temporary of every output not committed, so each target keeps its old bytes,
/// and notes for the user that it was not changed. Failures are ignored: the program ends.
void DiscardPendingOutputs(Run& run);

}  // namespace codewash
