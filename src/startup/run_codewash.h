#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace codewash {

/// Runs the whole program on `host` with the arguments after the program's name; returns the
/// exit code. Production and tests both come through here.
int RunCodewash(Host& host, const std::vector<std::string>& arguments);

}  // namespace codewash
