#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace codewash {

/// Runs the whole program on `host` with the arguments after the program's name; returns the
/// exit code. Production and tests both come through here.
int RunCodewash(Host& host, const std::vector<std::string>& arguments);

struct Run;
/// Runs the program on a fresh `run` with these words as the DOS-style tail; returns the exit
/// code. What RunCodewash does once the options are read.
int ExecuteTail(Run& run, const std::vector<std::string>& tail_words);

}  // namespace codewash
