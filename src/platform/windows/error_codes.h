#pragma once

namespace codewash {

/// The program's failure code for a Windows error (GetLastError): 57 (device i/o) for any
/// it does not know.
int FailureCodeFromWindowsError(unsigned long error);

}  // namespace codewash
