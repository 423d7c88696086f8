/*
 * Tracks the current handler group in run.failure.group and routes failure codes to EndProgram.
 */
#include "failure/handler.h"

#include "failure/program_end.h"
#include "startup/run.h"

namespace codewash {

HandlerScope::HandlerScope(Run& run, HandlerGroup group) : run_(run), saved_(run.failure.group) {
  run.failure.group = group;
}

// Also undoes an ArmHandler call made inside the scope, even while ProgramEnd unwinds.
HandlerScope::~HandlerScope() { run_.failure.group = saved_; }

void ArmHandler(Run& run, HandlerGroup group) { run.failure.group = group; }

void HandleFailure(Run& run, int code) { EndProgram(run, code); }

void Fail(Run& run, int code) {
  HandleFailure(run, code);
  EndProgram(run, code);
}

}  // namespace codewash
