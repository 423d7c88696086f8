#pragma once

namespace codewash {

struct Run;

/// Logs the failure, reports it on the screen over the windows, pauses and ends the program
/// with `code` as its exit code.
[[noreturn]] void ReportFailure(Run& run, int code);

}  // namespace codewash
