#pragma once

namespace codewash {

struct Run;

/// Shows the error window for a denied access. Returns for another try while fewer than 40
/// retries were made (`retries`); otherwise aborts the program.
void RetryAfterDenial(Run& run, int retries);

}  // namespace codewash
