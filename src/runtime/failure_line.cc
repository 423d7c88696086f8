#include "runtime/failure_line.h"

#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/run.h"

namespace codewash {

std::string FailureLine(Run& run, int code) {
  const FailureState& failure = run.failure;
  std::string line = "codewash: ";
  if (!failure.about.empty()) line += failure.about + ": ";
  if (!failure.doing.empty()) line += failure.doing + ": ";
  // Only a missing folder on the way keeps a file from being created.
  const bool creating = failure.doing == "cannot create";
  // A known cause wins over the code's own words. While creating, code 53 is worded as 76, giving
  // "no such folder" instead of "no such file"; the code itself stays unchanged.
  line += !failure.cause.empty() ? failure.cause
                                 : FailureInWords(creating && code == kFileNotFound ? 76 : code);
  // A file written on Linux is read as one long line without --lf, which is rarely meant.
  if (!run.options.lf_ends_line && failure.input >= 0 &&
      ReadOnlyBareLineFeeds(run, failure.input)) {
    // The marks behind this hint live in the input's open-file entry and are cleared when that
    // file is closed.
    line += " (LF line ends? try --lf)";
  }
  return line;
}

void NameFailure(Run& run, int code) {
  run.failure.summary = FailureLine(run, code);
  if (!run.host.HasTerminal()) run.host.Notice(run.failure.summary);
}

}  // namespace codewash
