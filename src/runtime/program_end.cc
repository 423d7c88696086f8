#include "runtime/program_end.h"

#include "runtime/error_log.h"
#include "runtime/files.h"
#include "runtime/run.h"

namespace codewash {

void EndProgram(Run& run, int exit_code) {
  CloseErrorLog(run);
  AbandonAllFiles(run);
  throw ProgramEnd{exit_code};
}

}  // namespace codewash
