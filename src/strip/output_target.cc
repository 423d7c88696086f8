#include "strip/output_target.h"

#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/run.h"

namespace codewash {

OutputTarget OpenOutputTarget(Run& run, const std::string& name) {
  OutputTarget target;
  target.name = name;
  FailureState& failure = run.failure;
  const std::string about = failure.about, doing = failure.doing;
  failure.about = name;
  failure.doing = "cannot create";
  FileHandle handle = -1;
  Retrying(run, [&] {
    const int code = run.host.OpenOutput(name, &handle, &target.temporary);
    // A loop of links reads as a folder not found, which would send the user looking.
    if (code == kPathNotFound && run.host.LinksLoop(name)) {
      failure.cause = "too many levels of links";
    }
    // 75 is also a read-only disk or a busy file: name the folder only when it is one.
    if (code == kPathFileAccess && run.host.IsFolder(name)) failure.cause = "is a folder";
    return code;
  });
  failure.about = about;
  failure.doing = doing;
  failure.cause.clear();
  target.file = run.files.Add(handle);
  if (!target.temporary.empty()) run.pending_outputs.push_back({name, target.temporary});
  return target;
}

void CommitOutputTargets(Run& run) {
  FailureState& failure = run.failure;
  failure.doing = "cannot replace";
  while (!run.pending_outputs.empty()) {
    const PendingOutput& output = run.pending_outputs.front();
    failure.about = output.target;
    Retrying(run, [&] { return run.host.CommitOutput(output.temporary, output.target); });
    // Erased only after its commit returned, so a failure leaves this entry and those behind it
    // pending.
    run.pending_outputs.erase(run.pending_outputs.begin());
  }
  failure.doing.clear();
}

}  // namespace codewash
