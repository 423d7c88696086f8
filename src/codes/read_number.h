#pragma once

#include <cstdint>
#include <string_view>

namespace codewash {

/// Reads a number off the front of `text`, as the position code and dates are read: blanks
/// and TABs are skipped wherever they stand; then an optional sign, decimal digits and at most
/// one decimal point; reading stops at any other byte; no digits reads as 0. The value is
/// rounded to the nearest whole number, halves to the even one, and kept in 16 bits: a value
/// outside -32768..32767 wraps modulo 65536, as a 16-bit register would hold it.
std::int16_t ReadNumber(std::string_view text);

}  // namespace codewash
