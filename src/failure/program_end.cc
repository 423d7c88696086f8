/*
 * Closes the log and abandons files before throwing ProgramEnd, so EndProgram never returns.
 */
#include "failure/program_end.h"

#include "failure/error_log.h"
#include "platform/files.h"
#include "startup/run.h"

namespace codewash {

void EndProgram(Run& run, int exit_code) {
  CloseErrorLog(run);
  AbandonAllFiles(run);
  throw ProgramEnd{exit_code};
}

}  // namespace codewash
