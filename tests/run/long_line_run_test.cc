// Lines whose text is far longer than the input holds: codes whose values put in far more than
// they take out, in every format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_host.h"

namespace codewash {
namespace {

struct Output {
  int exit_code;
  std::string text;
};

Output RunLines(const std::string& input, std::vector<std::string> options) {
  SimHost sim;
  sim.environment.push_back("LONG=" + std::string(2000, 'v'));
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"-o", "-", "in.pcb"});
  const int exit_code = sim.RunArguments(options);
  return {exit_code, sim.standard_output()};
}

std::string Copies(std::string_view text, std::size_t count) {
  std::string copies;
  copies.reserve(text.size() * count);
  for (std::size_t k = 0; k < count; ++k) copies.append(text);
  return copies;
}

TEST(LongLineRun, ALineThatGrowsFarPastItsSizeEndsAsMemoryThatRanOutAfterTheLinesBefore) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> options;
  };
  // About 20 MB of text from a line of 80 to 750 KB.
  const std::vector<Case> cases = {
      {"an environment value", Copies("@ENV=LONG@ ", 10000), {}},
      {"the same on worker threads", Copies("@ENV=LONG@ ", 30000), {"-j", "3"}},
      {"the same as html", Copies("@ENV=LONG@ ", 10000), {"--format=html"}},
      {"a width field", Copies("@USER:255@", 80000), {"--all-codes"}},
      {"a width field as ansi", Copies("@USER:255@", 80000), {"--all-codes", "--format=ansi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Output out = RunLines("before\r\n" + c.line + "\r\nafter\r\n", c.options);
    EXPECT_EQ(out.exit_code, 7);
    EXPECT_NE(out.text.find("before"), std::string::npos);
    EXPECT_EQ(out.text.find("VVVV"), std::string::npos);
    EXPECT_EQ(out.text.find("Tobin"), std::string::npos);
    EXPECT_EQ(out.text.find("after"), std::string::npos);
  }
  // Three times a line and more stays within the bound.
  const std::string line = Copies("@PRODESC@@ENV=LONG@", 4000);
  const Output out = RunLines(line + "\r\n", {});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.text, Copies("Zmodem  (Batch U/L and D/L)" + std::string(2000, 'V'), 4000) + "\r\n");
}

}  // namespace
}  // namespace codewash
