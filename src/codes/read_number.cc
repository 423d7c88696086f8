#include "codes/read_number.h"

namespace codewash {

std::int16_t ReadNumber(std::string_view text) {
  bool negative = false;
  bool signed_yet = false;  // a sign may come only before the digits and the point
  bool in_fraction = false;
  std::uint16_t whole = 0;     // the whole part modulo 65536; its parity survives for rounding
  int first_fraction = -1;     // the first digit after the point, -1 if none
  bool more_fraction = false;  // a non-zero digit after that one
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if ((c == '+' || c == '-') && !signed_yet) {
      negative = c == '-';
      signed_yet = true;
    } else if (c >= '0' && c <= '9') {
      signed_yet = true;
      const int digit = c - '0';
      if (!in_fraction) {
        whole = static_cast<std::uint16_t>(whole * 10u + static_cast<unsigned>(digit));
      } else if (first_fraction < 0) {
        first_fraction = digit;
      } else if (digit != 0) {
        more_fraction = true;
      }
    } else if (c == '.' && !in_fraction) {
      signed_yet = true;
      in_fraction = true;
    } else {
      break;
    }
  }
  // Rounding the exact decimal value: above a half goes up, a half goes to the even side.
  const bool up = first_fraction > 5 || (first_fraction == 5 && (more_fraction || whole % 2 != 0));
  if (up) whole = static_cast<std::uint16_t>(whole + 1u);
  if (negative) whole = static_cast<std::uint16_t>(0u - whole);
  return static_cast<std::int16_t>(whole);
}

}  // namespace codewash
