// The module's local clock is the JavaScript host's: its Date knows the user's time zone,
// and the C library's clock in a standalone module does not.
#include "platform/local_clock.h"

extern "C" __attribute__((import_module("env"), import_name("codewash_js_clock"))) void
codewash_js_clock(char* text);

namespace codewash {
namespace {

// "MM-DD-YYYY HH:MM:SS" now.
std::string Now() {
  char text[20];
  codewash_js_clock(text);
  return std::string(text, sizeof text - 1);
}

}  // namespace

std::string LocalDate() { return Now().substr(0, 10); }

std::string LocalTime() { return Now().substr(11, 8); }

}  // namespace codewash
