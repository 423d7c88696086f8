#pragma once

#include <string>
#include <string_view>

namespace codewash {

/// The path a DOS-style name stands for here: "\" separates folders as "/" does, and each
/// part that does not exist as written is matched to the directory entry equal to it
/// ignoring ASCII letter case. From the first part that matches nothing on, the name is
/// kept as given, so creating it makes the name as given.
std::string ResolveDosName(std::string_view name);

}  // namespace codewash
