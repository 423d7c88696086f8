/*
 * Deletes the temporaries, queues one note per target in the failure state and empties the list,
 * so repeating the call adds nothing.
 */
#include "runtime/pending_outputs.h"

#include "runtime/run.h"

namespace codewash {

void DiscardPendingOutputs(Run& run) {
  for (const PendingOutput& output : run.pending_outputs) {
    run.host.Delete(output.temporary);
    run.failure.notes.push_back("codewash: " + output.target +
                                ": output not changed, the run did not finish");
  }
  run.pending_outputs.clear();
}

}  // namespace codewash
