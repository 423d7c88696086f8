/*
 * Turns a pending signal into the program's end: signal 2 exits with 130.
 */
#include "runtime/end_on_signal.h"

#include "runtime/program_end.h"
#include "runtime/run.h"

namespace codewash {

void EndIfSignalled(Run& run) {
  if (const int signal = run.host.PendingSignal()) EndProgram(run, kSignalExitBase + signal);
}

}  // namespace codewash
