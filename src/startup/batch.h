#pragma once

#include "platform/host.h"
#include "startup/command_line.h"

namespace codewash {

/// Many inputs in one call: each tail word is one input, stripped as a run of its own into
/// the output folder under the input's file name, several at a time. Reports in argument
/// order; returns 0 when every file succeeded, else the first failing file's code.
int RunBatch(Host& host, const CommandLine& line);

}  // namespace codewash
