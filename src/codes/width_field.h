#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace codewash {

/// The suffix of a width form: the field width and how a value is fitted into it.
struct WidthSuffix {
  int width = 0;    // 0 to 255
  char letter = 0;  // 0 (left), 'C' (centred), 'R' (right) or 'T' (left, cut to the width)
};

/// Reads the suffix that follows the ":" of a width form at `at` in `text`: 1 to 3 digits
/// worth 0 to 255, an optional capital C, R or T, and the closing "@". On success `*end` is
/// the position behind that "@". Anything else, lower-case letters, two letters or a fourth
/// digit included, is no suffix.
std::optional<WidthSuffix> ReadWidthSuffix(std::string_view text, std::size_t at, std::size_t* end);

/// Appends `value` fitted into the field: nothing at all for an empty value; with T cut to
/// the width and padded on the right; otherwise a value as long as the field or longer
/// whole, a shorter one padded with blanks on the right, on the left (R) or on both sides (C,
/// the odd blank on the right).
void AppendField(std::string& out, std::string_view value, WidthSuffix suffix);

}  // namespace codewash
