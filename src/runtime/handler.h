#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/host.h"

namespace codewash {

struct Run;

/// Each group of procedures has its own copy of the failure handler and its own retry count.
enum class HandlerGroup { kMain = 0, kScreen = 1, kRewriting = 2 };

/// Failure codes the program raises itself.
inline constexpr int kInvalidArgument = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFileNotFound = 53;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;

/// The run-wide state of the failure handler.
struct FailureState {
  int error_stage = 0;
  std::array<int, 3> retry_count{};
  HandlerGroup group = HandlerGroup::kMain;
  std::array<std::string, 16> report_lines;  // only entries 1 and 2 are ever written
  FileHandle log = -1;
  int log_open_code = 0;              // why the log could not be opened, when it could not
  std::vector<std::string> unlogged;  // lines the log could not take, headed by the reason
  bool handling = false;              // inside the handler: a second failure must not loop
  int first_code = 0;                 // the failure being handled, which a second one must not hide
  // For the line that names the failure in words, in runs without the screen.
  std::string about;    // the file worked on, as the user named it
  std::string doing;    // what was being done with it ("cannot create"), or empty
  std::string cause;    // what went wrong, when more is known than the code says
  int input = -1;       // the input's file id, whose line ends tell an LF-only file
  std::string summary;  // that line, once a failure was reported
  /// Lines for standard error once the run is over: outputs a failure left as they were,
  /// an output that was closed.
  std::vector<std::string> notes;
};

/// A failure the rewriting of a line hands back: the code and the group of the failing step.
/// The run that owns the line handles it once the lines before it are written.
struct HandedBackFailure {
  int code;
  HandlerGroup group;
  std::string cause = {};  // what went wrong, in words, when the failing step can tell
};

/// Arms `group`'s copy of the handler for the lifetime of the scope, then gives the caller's
/// copy back.
class HandlerScope {
 public:
  HandlerScope(Run& run, HandlerGroup group);
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  Run& run_;
  HandlerGroup saved_;
};

/// Arms `group`'s copy of the handler from here on (no scope to give it back).
void ArmHandler(Run& run, HandlerGroup group);

/// Logs and reports a failure with `code` in the armed group. Returns only when the failed
/// operation is to be tried again (a denied access with retries left); otherwise ends the
/// program.
void HandleFailure(Run& run, int code);

/// A failure that is never retried, such as an invalid argument (5).
[[noreturn]] void Fail(Run& run, int code);

/// Runs `operation`, a primitive returning a failure code, until it succeeds; each failure
/// goes to HandleFailure, which either ends the program or asks for another try.
template <typename Operation>
void Retrying(Run& run, Operation&& operation) {
  for (int code = operation(); code != 0; code = operation()) HandleFailure(run, code);
}

}  // namespace codewash
