#pragma once

namespace codewash {

class WalkState;

/// Entry 218 of the walk: while the line holds "@ENV=", the first environment code (from its
/// "@" through the next "@", or without its "@" to the end of the line when no "@" follows)
/// and every copy of it become the variable's value, and every "@CLREOL@" is removed again.
/// Each round costs time near the places it changes, however many codes the line holds; a
/// first code without its closing "@" costs one pass over the line.
void ExpandEnvironmentCodes(WalkState& state);

}  // namespace codewash
