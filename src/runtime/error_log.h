#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct Run;

/// The shared error log in the root of the current drive.
inline constexpr const char* kErrorLog = "\\BRAMBLE.ERR";

/// Closes the log if an earlier entry left it open, then opens it for appending.
void ReopenErrorLog(Run& run);
/// Appends one line with CR LF. A line the log cannot take is kept for standard error.
void AppendToErrorLog(Run& run, std::string_view line);
/// The two header lines: 63 asterisks, then "12-21-94 (13:05) Bramblekit v1.0".
void AppendLogHeader(Run& run);
/// Closes the log, ignoring failures.
void CloseErrorLog(Run& run);

}  // namespace codewash
