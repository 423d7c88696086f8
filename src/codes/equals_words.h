#pragma once

#include <string_view>

namespace codewash {

/// The first two words of a text split at "=": what the word splitter gives for "=" as the
/// only separator and a list of two entries. A word is a run of bytes other than "="; any run
/// of "=" separates; a missing word is empty.
struct EqualsWords {
  std::string_view first;
  std::string_view second;
};

/// Splits `text` into its first two "="-separated words; views into `text`.
EqualsWords SplitAtEquals(std::string_view text);

}  // namespace codewash
