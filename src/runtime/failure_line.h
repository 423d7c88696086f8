#pragma once

#include <string>

#include "runtime/failure_codes.h"

namespace codewash {

struct Run;

/// The line that names a failure for a run without the screen: "codewash: FILE: what went
/// wrong", with the step when one is set ("codewash: out/x.txt: cannot create: no such
/// folder") and a hint when the input had only bare line feeds.
std::string FailureLine(Run& run, int code);
/// Keeps FailureLine as the run's summary and, without a screen, writes it to standard error.
void NameFailure(Run& run, int code);

}  // namespace codewash
