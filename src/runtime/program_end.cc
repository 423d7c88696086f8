#include "runtime/program_end.h"

#include "runtime/error_log.h"
#include "runtime/files.h"
#include "runtime/pending_outputs.h"
#include "runtime/run.h"

namespace codewash {

void EndProgram(Run& run, int exit_code) {
  CloseErrorLog(run);
  AbandonAllFiles(run);
  // Whatever ends the program before an output's commit leaves its target as it was.
  DiscardPendingOutputs(run);
  throw ProgramEnd{exit_code};
}

}  // namespace codewash
