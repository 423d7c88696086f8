#pragma once

#include <string>
#include <vector>

#include "runtime/port_options.h"

namespace codewash {

/// The arguments split into this port's options, which come first, and the words that form
/// the DOS-style command tail.
struct CommandLine {
  /// kNoInput: options, but no file name after them.
  enum class Action { kRun, kHelp, kVersion, kBadOption, kNoInput };
  Action action = Action::kRun;
  PortOptions options;
  std::string bad_option;               // the option that could not be read
  std::string option_needs;             // what its value must be; empty: no such option
  std::string conflict;                 // options that cannot stand together, or an
                                        // abbreviation of more than one, in words
  std::vector<std::string> tail_words;  // joined into the command tail as DOS would
  std::string files_from;               // more inputs of -d, listed in this file; "-": stdin
  bool null_separated = false;          // the list's names end in NUL bytes, not line ends
};

/// Reads options as getopt_long does (bundled short options, a value glued on or in the next
/// argument, long names abbreviated while only one fits) up to the first argument that is
/// not one, or up to "--"; every argument after that belongs to the tail unchanged.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace codewash
