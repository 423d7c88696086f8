/*
 * Appends report lines to the log file and diverts the ones it cannot take to failure.unlogged.
 * ReopenErrorLog runs first, because it sets the handle and open code that AppendToErrorLog relies
 * on. A failed open or write returns nothing to the caller; the line is kept in memory instead.
 */
#include "runtime/error_log.h"

#include "runtime/failure_codes.h"
#include "runtime/run.h"
#include "strings/text.h"

namespace codewash {
namespace {

// The first line that cannot be logged says why; the lines it could not take follow it.
void KeepUnlogged(Run& run, int code, std::string_view line) {
  FailureState& failure = run.failure;
  if (failure.unlogged.empty()) {
    failure.unlogged.push_back(std::string("Codewash: could not write the error log ") + kErrorLog +
                               " (" + FailureInWords(code) + "); it would have held:");
  }
  failure.unlogged.emplace_back(line);
}

}  // namespace

void CloseErrorLog(Run& run) {
  if (run.failure.log >= 0) run.host.Close(run.failure.log);
  // Back to -1, so a second close does nothing and later appends are kept as unlogged.
  run.failure.log = -1;
}

void ReopenErrorLog(Run& run) {
  CloseErrorLog(run);
  FileHandle log = -1;
  run.failure.log_open_code = run.host.OpenForAppending(kErrorLog, &log);
  if (run.failure.log_open_code == 0) run.failure.log = log;
}

void AppendToErrorLog(Run& run, std::string_view line) {
  FailureState& failure = run.failure;
  if (failure.log < 0) {
    KeepUnlogged(run, failure.log_open_code, line);
    return;
  }
  const std::string text = std::string(line) + "\r\n";
  std::size_t written = 0;
  if (const int code = run.host.Write(failure.log, text.data(), text.size(), &written)) {
    // The whole line is kept, even if some of its bytes were written.
    KeepUnlogged(run, code, line);
  }
}

void AppendLogHeader(Run& run) {
  const std::string date = run.host.Date();
  const std::string time = run.host.Time();
  AppendToErrorLog(run, std::string(63, '*'));
  // Cuts the seconds: 13:05:09 becomes 13:05.
  AppendToErrorLog(run, ShortDate(date) + " (" + time.substr(0, 5) + ") Bramblekit v1.0");
}

}  // namespace codewash
