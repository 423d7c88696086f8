#pragma once

namespace codewash {

class WalkState;

/// Entry 218 of the walk: while the line holds "@ENV=", the first environment code (from its
/// "@" through the next "@", or without its "@" to the end of the line when no "@" follows)
/// and every copy of it become the variable's value, and every "@CLREOL@" is removed again.
/// Each code costs time near it only, however many distinct codes the line holds.
void ExpandEnvironmentCodes(WalkState& state);

}  // namespace codewash
