#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace codewash {

struct LineContext;

/// The value an environment code shows for variable `name`: of every string in `environment`
/// (up to the first empty one) whose capitalised start equals `name` followed by "=", the
/// last one's value up to its first "=", in capitals and trimmed; empty when none matches.
/// A name holding a small letter never matches. Belongs to the screen handler group.
std::string LookupEnvironment(LineContext& context, const std::vector<std::string>& environment,
                              std::string_view name);

/// The variable name an environment code names: the second "="-word of the code's collected
/// text without its closing "@", so "@ENV=PATH@" names PATH.
std::string_view EnvironmentCodeName(std::string_view code);

class WalkState;

/// Entry 218 of the walk: while the line holds "@ENV=", the first environment code (from its
/// "@" through the next "@", or without its "@" to the end of the line when no "@" follows)
/// and every copy of it become the variable's value, and every "@CLREOL@" is removed again.
/// Each round costs time near the places it changes, however many codes the line holds; a
/// first code without its closing "@" costs one pass over the line.
void ExpandEnvironmentCodes(WalkState& state);

}  // namespace codewash
