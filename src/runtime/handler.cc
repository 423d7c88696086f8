#include "runtime/handler.h"

#include "runtime/end_on_signal.h"
#include "runtime/error_log.h"
#include "runtime/program_end.h"
#include "runtime/report_failure.h"
#include "runtime/retry_after_denial.h"
#include "runtime/run.h"
#include "runtime/waits.h"

namespace codewash {

HandlerScope::HandlerScope(Run& run, HandlerGroup group) : run_(run), saved_(run.failure.group) {
  run.failure.group = group;
}

HandlerScope::~HandlerScope() { run_.failure.group = saved_; }

void ArmHandler(Run& run, HandlerGroup group) { run.failure.group = group; }

void HandleFailure(Run& run, int code) {
  // An operation that a signal cut short is no failure to report: the run ends by the signal.
  EndIfSignalled(run);
  FailureState& failure = run.failure;
  // A reader that went away is no fault to report or log: the run ends as a filter's does.
  if (code == kOutputClosed) {
    const std::string& output = run.options.output;
    run.failure.notes.push_back(
        "codewash: " + (output == kStandardOutput ? "standard output" : output) +
        " is closed: the text was not all written");
    EndProgram(run, kOutputClosed);
  }
  // A failure while the handler runs must neither loop nor hide the one being handled.
  if (failure.handling) EndProgram(run, failure.first_code);
  failure.handling = true;
  failure.first_code = code;
  // The report and the error window go over the screen as line-by-line echo would have left it.
  PaintPendingEcho(run);
  const int retries = failure.retry_count[static_cast<int>(failure.group)];
  ReopenErrorLog(run);
  if (retries == 0 || retries == 1) AppendLogHeader(run);
  if (code != kPermissionDenied) ReportFailure(run, code);
  RetryAfterDenial(run, retries);
  failure.handling = false;
}

void Fail(Run& run, int code) {
  HandleFailure(run, code);
  // Only a denied access comes back for another try, and there is nothing here to retry.
  EndProgram(run, code);
}

}  // namespace codewash
