#pragma once

namespace codewash {

/// The switches the option words RBLANK, UPCASE and LOCASE turn on.
struct StripOptions {
  bool rblank = false;
  bool upcase = false;
  bool locase = false;
};

}  // namespace codewash
