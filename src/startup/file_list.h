#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace codewash {

/// Appends the names listed in the file `list` ("-": standard input) to `names`: one a line,
/// or with `null_separated` each ended by a NUL byte, as find -print0 writes them; a name
/// is taken as it stands (it may carry its own ";" option words), and empty ones are
/// skipped. Returns 0, or the failure code of the reading.
int ReadFileList(Host& host, const std::string& list, bool null_separated,
                 std::vector<std::string>* names);

}  // namespace codewash
