// Differential fuzz target: RewriteLine against the literal walk, on any line, date, time and
// environment. Any difference in the result, or in whether the call failed with code 5, traps.
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "runtime/program_end.h"
#include "runtime/run.h"
#include "strip/rewrite_line.h"
#include "support/literal_rewrite.h"
#include "support/sim_host.h"

namespace {

struct Outcome {
  std::string line;
  int exit_code = -1;  // -1: returned normally
  bool group_restored = true;
};

template <typename Rewrite>
Outcome RunOne(const codewash::FuzzCase& input, Rewrite rewrite) {
  codewash::SimHost sim;
  sim.date = input.date;
  sim.time = input.time;
  sim.environment = input.environment;
  codewash::Run run(sim);
  Outcome outcome;
  outcome.line = input.line;
  try {
    rewrite(run, outcome.line);
    outcome.group_restored = run.failure.group == codewash::HandlerGroup::kMain;
  } catch (const codewash::ProgramEnd& end) {
    outcome.exit_code = end.exit_code;
    outcome.line.clear();
  }
  return outcome;
}

void Report(const char* what, const codewash::FuzzCase& input, const Outcome& fast,
            const Outcome& literal) {
  std::fprintf(stderr, "%s\ndate [%s] time [%s]\nline [%s]\nfast (%d) [%s]\nliteral (%d) [%s]\n",
               what, input.date.c_str(), input.time.c_str(), input.line.c_str(), fast.exit_code,
               fast.line.c_str(), literal.exit_code, literal.line.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const codewash::FuzzCase input = codewash::DecodeFuzzCase(data, size);
  const Outcome fast = RunOne(input, codewash::RewriteLine);
  const Outcome literal = RunOne(input, codewash::LiteralRewriteLine);
  if (fast.exit_code != literal.exit_code) Report("different failure", input, fast, literal);
  if (fast.line != literal.line) Report("different line", input, fast, literal);
  if (!fast.group_restored || !literal.group_restored) {
    Report("handler group not given back", input, fast, literal);
  }
  return 0;
}
