#pragma once

#include <string>

namespace codewash {

/// What the options in front of the DOS-style command tail ask for. The defaults are the
/// DOS tool's behaviour.
struct PortOptions {
  /// Where the plain text goes; "-" is standard output.
  std::string output = "Strip.$$$";
  /// A bare LF also ends a line.
  bool lf_ends_line = false;
  /// One more pass removes or fills every PCBoard code the table does not know.
  bool all_codes = false;
  /// Worker threads for big inputs; 0 lets the program choose from the machine.
  int jobs = 0;
};

}  // namespace codewash
