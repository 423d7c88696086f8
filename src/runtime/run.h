#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/screen.h"
#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/pending_outputs.h"
#include "runtime/port_options.h"
#include "strings/ebcdic.h"
#include "window/pending_echo.h"
#include "window/text_windows.h"

namespace codewash {

/// Everything that lives for one run of the program. Created fresh by RunCodewash, so runs
/// in one process are independent.
struct Run {
  explicit Run(Host& machine) : host(machine) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Host& host;
  PortOptions options;
  Screen screen;
  TextWindows windows{screen};
  PendingEcho echo;  // echoed lines not yet in the strip window's cells
  FailureState failure;
  Files files;
  /// Outputs in temporaries, not yet put in place; every end of the program removes them.
  std::vector<PendingOutput> pending_outputs;
  EbcdicTables ebcdic;
  double tone_end = 0;  // tick at which the sounding tone ends
  /// Lines for standard error (reports, refusals), shown once the run is over.
  std::vector<std::string> notices;
  /// The arguments the command tail was joined from, for hints on how they were meant.
  std::vector<std::string> tail_words;
  /// The arguments in front of them: this port's options.
  std::vector<std::string> front_words;
  /// The work file was made: without a screen, a user may not know where the text went.
  bool work_file_made = false;
};

}  // namespace codewash
