#pragma once

#include <string>
#include <string_view>

#include "strings/output_format.h"

namespace codewash {

/// The work file that receives the plain text unless an option names another.
inline constexpr std::string_view kWorkFile = "Strip.$$$";
/// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

/// What the options in front of the DOS-style command tail ask for. The defaults are the
/// DOS tool's behaviour.
struct PortOptions {
  /// Where the plain text goes; kStandardOutput is standard output.
  std::string output{kWorkFile};
  /// A bare LF also ends a line.
  bool lf_ends_line = false;
  /// One more pass removes or fills every PCBoard code the table does not know.
  bool all_codes = false;
  /// Worker threads for big inputs; 0 lets the program choose from the machine.
  int jobs = 0;
  /// How the text is written; anything but kText reads the colours too.
  OutputFormat format = OutputFormat::kText;
  /// The high background bit is a bright background rather than blink.
  bool ice = false;
  /// One JSON line per input on the codes it held: to report_file, or standard error when
  /// that is empty.
  bool report = false;
  std::string report_file;
};

}  // namespace codewash
