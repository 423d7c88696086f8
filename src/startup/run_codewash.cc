#include "startup/run_codewash.h"

#include "failure/program_end.h"
#include "startup/run.h"

namespace codewash {

int RunCodewash(Host& host, const std::vector<std::string>&) {
  Run run(host);
  try {
    EndProgram(run, 0);
  } catch (const ProgramEnd& end) {
    host.Finish(run.screen);
    return end.exit_code;
  }
}

}  // namespace codewash
