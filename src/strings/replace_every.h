#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// Writes `text` into `out` with every occurrence of `find` (not empty) replaced by
/// `replacement`, left to right, the search resuming behind each replaced occurrence, so
/// inserted text is never searched again. When `starts` is given, the place in `out` of each
/// inserted replacement is appended to it. Returns the number of occurrences replaced; with
/// none, `out` is left untouched.
std::size_t ReplaceEveryInto(std::string_view text, std::string_view find,
                             std::string_view replacement, std::string& out,
                             std::vector<std::size_t>* starts = nullptr);

/// ReplaceEveryInto applied to `text` itself, with `scratch` as the work buffer.
std::size_t ReplaceEvery(std::string& text, std::string_view find, std::string_view replacement,
                         std::string& scratch);

}  // namespace codewash
