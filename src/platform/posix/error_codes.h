#pragma once

namespace codewash {

/// The program's failure code for an errno value: 57 (device i/o) for any it does not know.
int FailureCodeFromErrno(int error);

}  // namespace codewash
