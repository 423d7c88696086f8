#include "runtime/report_failure.h"

#include "runtime/error_log.h"
#include "runtime/failure_line.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/program_end.h"
#include "runtime/report_lines.h"
#include "runtime/run.h"
#include "runtime/waits.h"

namespace codewash {

void ReportFailure(Run& run, int code) {
  FailureState& failure = run.failure;
  const ReportLines lines = ComposeReportLines(code, failure.error_stage, run.host.FreeMemory());
  failure.report_lines[1] = lines.line1;
  failure.report_lines[2] = lines.line2;
  AppendToErrorLog(run, lines.line1);
  AppendToErrorLog(run, "  " + StageLine(failure.error_stage));
  Tone(run, 1000, 2);
  Tone(run, 300, 1);
  Tone(run, 1000, 3);
  // Straight onto the screen, over whatever windows are open.
  Screen& screen = run.screen;
  screen.SetColor(0, 7);
  screen.Locate(12, 12);
  screen.Print(lines.line1, true);
  screen.Locate(15, 12);
  screen.Print(lines.line2, true);
  // With an option in front the line NameFailure writes says it better ("????????.???" is
  // the DOS screen's "some file").
  if (ScreenToErrors(run) && !run.options.dash_reads_input) {
    run.host.Notice(lines.line1);
    if (!lines.line2.empty()) run.host.Notice(lines.line2);
  }
  NameFailure(run, code);
  // The lines done so far are on disk before the pause, which a signal may cut short.
  HandOverAllOutput(run);
  PauseOrKey(run, 10);
  CloseErrorLog(run);
  AbandonAllFiles(run);
  screen.SetColor(15, 0);
  screen.Locate(23, 1);
  EndProgram(run, code);
}

}  // namespace codewash
