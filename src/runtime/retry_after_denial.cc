/*
 * Handles one denied access: it shows an error window, then either waits and returns so that the
 * caller can repeat the operation, or ends the program once the retries are used up. The caller
 * passes in the number of retries already made, and the new count goes back into the failure state
 * under the armed group. Operations that fail in the same group therefore draw on one allowance.
 */
#include "runtime/retry_after_denial.h"

#include "runtime/error_log.h"
#include "runtime/failure_line.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/program_end.h"
#include "runtime/report_lines.h"
#include "runtime/run.h"
#include "runtime/waits.h"
#include "window/text_windows.h"
#include "window/window_print.h"

namespace codewash {
namespace {

constexpr int kMaxRetries = 40;
constexpr int kErrorWindow = 7;
constexpr std::string_view kDenied = "  Permission denied opening file :";

void ShowErrorWindow(Run& run) {
  TextWindows& windows = run.windows;
  OpenTextWindow(windows, {.handle = kErrorWindow,
                           .top = 14,
                           .left = 12,
                           .bottom = 19,
                           .right = 68,
                           .print_fg = 0,
                           .print_bg = 7,
                           .window_fg = 4,
                           .window_bg = 7,
                           .title_color = 15,
                           .no_menu = -1,
                           .border = 1,
                           .title = " Error !"});
  SetTextWindowCursor(windows, 1, 2);
  SetTextWindowColor(windows, 4, 7);
  PrintInTextWindow(windows, WindowPrint::kSameRow, kDenied);
  SetTextWindowCursor(windows, 2, 2);
  SetTextWindowColor(windows, 4, 7);
  PrintInTextWindow(windows, WindowPrint::kSameRow, std::string("  ") + kUnknownFile);
  SetTextWindowCursor(windows, 4, 2);
  SetTextWindowColor(windows, 0, 7);
  PrintInTextWindow(windows, WindowPrint::kSameRow, "  " + StageLine(run.failure.error_stage));
  DrawTextWindowLine(windows, 3);
}

// `text` must begin with the two-space indent the window uses: the host's copy drops those two
// characters, and substr would throw on a shorter text.
void ShowNotice(Run& run, const std::string& text) {
  SetTextWindowCursor(run.windows, 6, 2);
  SetTextWindowColor(run.windows, 0, 7);
  PrintInTextWindow(run.windows, WindowPrint::kSameRow, text);
  if (ScreenToErrors(run)) run.host.Notice(text.substr(2));
}

// Leaves by the exception EndProgram throws, so RetryAfterDenial never goes on to its wait after
// calling this.
[[noreturn]] void Abort(Run& run, int retries) {
  const std::string text = "  Tried " + std::to_string(retries) + " Times.  Aborting.";
  ShowNotice(run, text);
  AppendToErrorLog(run, text);
  NameFailure(run, kPermissionDenied);
  Tone(run, 1000, 1.5);
  Tone(run, 100, 0.5);
  HandOverAllOutput(run);  // on disk before a signal can cut the pause short
  PauseOrKey(run, 10);
  CloseErrorLog(run);
  AbandonAllFiles(run);
  CloseTextWindow(run.windows, kErrorWindow);
  run.screen.SetColor(15, 0);
  run.screen.Locate(23, 1);
  // A run that gave up must not report success to its caller.
  EndProgram(run, kPermissionDenied);
}

}  // namespace

void RetryAfterDenial(Run& run, int retries) {
  FailureState& failure = run.failure;
  ShowErrorWindow(run);
  if (ScreenToErrors(run)) {
    run.host.Notice(std::string(kDenied.substr(2)) + " " + kUnknownFile);
  }
  if (retries == 1) {
    AppendToErrorLog(run, kDenied);
    AppendToErrorLog(run, std::string("  ") + kUnknownFile);
    AppendToErrorLog(run, std::string("  ") + kUnknownFile);
    AppendToErrorLog(run, failure.report_lines[4]);
  }
  // Counts 0 to 39 go on to another try; a count of 40 ends the program here, after the window is
  // up but before a further retry is announced.
  if (retries >= kMaxRetries) Abort(run, retries);
  ShowNotice(run, "  ReTry #" + std::to_string(retries + 1) + " in 5 Seconds");
  AppendToErrorLog(run, "  Permission denied, trying again in 5 seconds (retries made before: " +
                            std::to_string(retries) + ")");
  ShowScreen(run);
  PauseBeforeRetry(run, 5);
  // The next denial in this group reads this count: the first arrives with 0, announces retry #1
  // and leaves 1 behind.
  ++failure.retry_count[static_cast<int>(failure.group)];
  // The window must go before returning, since the caller repeats its operation at once and
  // another denial opens the window anew.
  CloseTextWindow(run.windows, kErrorWindow);
  ShowScreen(run);
}

}  // namespace codewash
