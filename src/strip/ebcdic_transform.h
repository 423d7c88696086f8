#pragma once

#include <string>

namespace codewash {

struct Run;

/// Translates the input line by line from ASCII to EBCDIC into the work file. Never returns.
[[noreturn]] void EncodeFileToEbcdic(Run& run, const std::string& name);
/// Translates the input line by line from EBCDIC to ASCII into the work file. Never returns.
[[noreturn]] void DecodeFileFromEbcdic(Run& run, const std::string& name);

}  // namespace codewash
