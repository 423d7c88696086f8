#include "strip/output_target.h"

#include "runtime/end_on_signal.h"
#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/run.h"

namespace codewash {
namespace {

// What stopped the output from being made, in words for a line on standard error.
std::string CreateFailureWords(int code) {
  switch (code) {
    case 76:
      return "no such folder";
    case 75:
      return "a folder, or a place that cannot be written";
    case 70:
      return "access denied";
    case 64:
      return "bad file name";
    case 61:
      return "disk full";
    case 68:
      return "device unavailable";
    default:
      return "failure code " + std::to_string(code);
  }
}

}  // namespace

OutputTarget OpenOutputTarget(Run& run, const std::string& name) {
  OutputTarget target;
  target.name = name;
  FileHandle handle = -1;
  for (int code; (code = run.host.OpenOutput(name, &handle, &target.temporary)) != 0;) {
    // A FIFO's open that a signal cut short is no failure of the output.
    EndIfSignalled(run);
    // Told once the terminal is back, when this failure ends the program; a retry drops it.
    run.notices.push_back("codewash: " + name + ": cannot create: " + CreateFailureWords(code));
    HandleFailure(run, code);
    run.notices.pop_back();
  }
  target.file = run.files.Add(handle);
  if (!target.temporary.empty()) run.pending_outputs.push_back({name, target.temporary});
  return target;
}

void CommitOutputTargets(Run& run) {
  while (!run.pending_outputs.empty()) {
    const PendingOutput& output = run.pending_outputs.front();
    Retrying(run, [&] { return run.host.CommitOutput(output.temporary, output.target); });
    run.pending_outputs.erase(run.pending_outputs.begin());
  }
}

}  // namespace codewash
