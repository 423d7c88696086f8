// Differential fuzz target: RewriteLine against the literal walk, on any line, date, time and
// environment, and then the --all-codes pass after each: the pass after the fast walk against
// the pass after the literal walk, and the pass against its literal reading. Any difference in
// a result, or in whether the call failed with code 5, traps.
#include <cstdio>
#include <cstdlib>

#include "codes/all_codes.h"
#include "codes/line_clock.h"
#include "codes/rewrite_line.h"
#include "fuzz_input.h"
#include "strip/host_line_context.h"
#include "support/literal_all_codes.h"
#include "support/literal_rewrite.h"
#include "support/sim_host.h"

namespace {

struct Outcome {
  std::string line;
  std::string all_codes;  // the line after the --all-codes pass as well
  int exit_code = -1;     // -1: returned normally
  bool group_restored = true;
};

template <typename Rewrite>
Outcome RunOne(const codewash::FuzzCase& input, Rewrite rewrite) {
  codewash::SimHost sim;
  sim.date = input.date;
  sim.time = input.time;
  sim.environment = input.environment;
  codewash::HostLineContext context(sim);
  Outcome outcome;
  outcome.line = input.line;
  try {
    rewrite(context, outcome.line, outcome.all_codes);
    outcome.group_restored = context.group == codewash::HandlerGroup::kMain;
  } catch (const codewash::HandedBackFailure& failure) {
    outcome.exit_code = failure.code;
    outcome.line.clear();
    outcome.all_codes.clear();
  }
  return outcome;
}

void Report(const char* what, const codewash::FuzzCase& input, const Outcome& fast,
            const Outcome& literal) {
  std::fprintf(stderr,
               "%s\ndate [%s] time [%s]\nline [%s]\nfast (%d) [%s]\nliteral (%d) [%s]\n"
               "fast --all-codes [%s]\nliteral --all-codes [%s]\n",
               what, input.date.c_str(), input.time.c_str(), input.line.c_str(), fast.exit_code,
               fast.line.c_str(), literal.exit_code, literal.line.c_str(), fast.all_codes.c_str(),
               literal.all_codes.c_str());
  std::abort();
}

// The walk as the strip run does it, then the pass on a copy with the clock the walk read.
void FastRewrite(codewash::LineContext& context, std::string& line, std::string& all_codes) {
  codewash::LineClock clock(context);
  codewash::RewriteLineWithClock(context, line, clock);
  all_codes = line;
  codewash::ApplyAllCodes(context, all_codes, clock);
}

// The literal walk, then the fast pass and the literal pass, which must agree.
void LiteralRewrite(codewash::LineContext& context, std::string& line, std::string& all_codes) {
  codewash::LiteralRewriteLine(context, line);
  all_codes = line;
  codewash::LineClock clock(context);
  codewash::ApplyAllCodes(context, all_codes, clock);
  std::string literal = line;
  codewash::LiteralApplyAllCodes(context, literal);
  if (literal != all_codes) {
    std::fprintf(stderr,
                 "the pass differs from its literal reading\nin [%s]\nfast [%s]\nliteral [%s]\n",
                 line.c_str(), all_codes.c_str(), literal.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const codewash::FuzzCase input = codewash::DecodeFuzzCase(data, size);
  const Outcome fast = RunOne(input, FastRewrite);
  const Outcome literal = RunOne(input, LiteralRewrite);
  if (fast.exit_code != literal.exit_code) Report("different failure", input, fast, literal);
  if (fast.line != literal.line) Report("different line", input, fast, literal);
  if (fast.all_codes != literal.all_codes) {
    Report("different line with --all-codes", input, fast, literal);
  }
  if (!fast.group_restored || !literal.group_restored) {
    Report("handler group not given back", input, fast, literal);
  }
  return 0;
}
