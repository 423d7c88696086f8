#pragma once

namespace codewash {

struct Run;

/// Logs the failure, reports it on the screen over the windows, pauses and ends the program
/// with `code` as its exit code.
[[noreturn]] void ReportFailure(Run& run, int code);
/// Shows the error window for a denied access. Returns for another try while fewer than 40
/// retries were made (`retries`); otherwise aborts the program.
void RetryAfterDenial(Run& run, int retries);

}  // namespace codewash
