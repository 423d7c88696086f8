#include "failure/program_end.h"

#include "platform/files.h"
#include "startup/run.h"

namespace codewash {

void EndProgram(Run& run, int exit_code) {
  AbandonAllFiles(run);
  run.failure.log = -1;  // it was one of the files just closed
  throw ProgramEnd{exit_code};
}

}  // namespace codewash
