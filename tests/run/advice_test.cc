// The lines a shell user gets on standard error beside what DOS showed: where the text went,
// what to type instead of a habit the DOS-style tail misreads, and option words ignored. The
// exit code and the work file stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_host.h"

namespace codewash {
namespace {

const std::string kWentToWorkFile =
    "codewash: the text is in Strip.$$$; -o - sends it to standard output";

// `codewash F > out.txt` at a shell: standard output is a file, standard error the terminal.
TEST(Advice, WithoutTheScreenTheLastLineSaysWhereTheTextWent) {
  const struct {
    std::vector<std::string> arguments;
    bool terminal;
    int exit_code;
    bool told;
    bool errors_to_terminal = true;
  } kCases[] = {
      {{"in.pcb"}, false, 0, true},
      {{"in.pcb;RBLANK"}, false, 0, true},
      {{"in.pcb;ENCRIPT"}, false, 0, true},
      {{"--lf", "in.pcb"}, false, 0, true},
      {{"in.pcb"}, false, 0, false, false},  // cron: nobody to tell, and no mail for it
      {{"in.pcb"}, true, 0, false},          // the screen showed where it went
      {{"-q", "in.pcb"}, false, 0, false},
      {{"-o", "-", "in.pcb"}, false, 0, false},
      {{"-o", "out.txt", "in.pcb"}, false, 0, false},
      {{"nosuch.pcb"}, false, 53, false},
      {{}, false, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.terminal ? " on a terminal" : "") +
                 (c.errors_to_terminal ? "" : " without a terminal at all"));
    SimHost sim;
    sim.terminal = c.terminal;
    sim.errors_to_terminal = c.errors_to_terminal;
    sim.AddFile("IN.PCB", "@X1Fhello\r\n");
    EXPECT_EQ(sim.RunArguments(c.arguments), c.exit_code);
    const bool told = !sim.notices().empty() && sim.notices().back() == kWentToWorkFile;
    EXPECT_EQ(told, c.told) << testing::PrintToString(sim.notices());
  }
}

TEST(Advice, ANameNotFoundGetsTheCommandLineThatWasMeant) {
  const struct {
    std::vector<std::string> arguments;
    std::string hint;  // empty: none
  } kCases[] = {
      {{"in.pcb", "-o", "out"},
       "codewash: options go in front of the file name: codewash -o out in.pcb"},
      {{"-q", "my in.pcb", "-o", "x;y"},
       "codewash: options go in front of the file name: codewash -q -o 'x;y' 'my in.pcb'"},
      {{"a.pcb", "b.pcb"},
       "codewash: one file at a time, or many with -d and a folder for the outputs: codewash -d "
       "DIR a.pcb b.pcb"},
      {{"nosuch.pcb"}, ""},
      {{"two words"}, ""},  // one argument: a name with a blank, not two names
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN.PCB", "hello\r\n");
    sim.AddFile("Strip.$$$", "old\r\n");
    EXPECT_EQ(sim.RunArguments(c.arguments), 53);
    EXPECT_EQ(sim.FileText("Strip.$$$"), "old\r\n");
    const std::vector<std::string>& lines = sim.notices();
    ASSERT_FALSE(lines.empty());
    // The failure's own line is last; the hint stands right before it.
    EXPECT_TRUE(lines.back().ends_with(": no such file")) << lines.back();
    const std::string before = lines.size() >= 2 ? lines[lines.size() - 2] : "";
    if (c.hint.empty()) {
      EXPECT_FALSE(before.starts_with("codewash:")) << before;
    } else {
      EXPECT_EQ(before, c.hint);
    }
  }
}

TEST(Advice, AnIgnoredOptionWordIsNamedAndTheRunGoesOn) {
  const struct {
    std::string tail;
    std::string warning;  // empty: none
    std::string text;
  } kCases[] = {
      {"in.pcb;RBLANK", "", "a\r\n"},
      {"in.pcb;rblank;upcase", "", "A\r\n"},
      {"in.pcb;BOLD",
       "codewash: option word \"BOLD\" ignored: the words are RBLANK, UPCASE, LOCASE, ENCRIPT "
       "and DECRIPT",
       "\r\na\r\n"},
      {"in.pcb; RBLANK",
       "codewash: option word \" RBLANK\" ignored: a blank next to it keeps it from being read",
       "\r\na\r\n"},
      {"in.pcb;RBLANK -q",
       "codewash: option word \"RBLANK -Q\" ignored: options go in front of the file name",
       "\r\na\r\n"},
      {"in.pcb;RBLANK;UPCASE;LOCASE", "codewash: option word \"LOCASE\" ignored: only two are read",
       "A\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tail);
    SimHost sim;
    sim.terminal = false;
    sim.errors_to_terminal = true;
    sim.AddFile("IN.PCB", "\r\na\r\n");
    EXPECT_EQ(sim.RunTail(c.tail), 0);
    EXPECT_EQ(sim.FileText("Strip.$$$"), c.text);
    std::vector<std::string> expected;
    if (!c.warning.empty()) expected.push_back(c.warning);
    expected.push_back(kWentToWorkFile);
    EXPECT_EQ(sim.notices(), expected);
  }
}

TEST(Advice, QuietFailuresEndInTheOneLineAlone) {
  SimHost sim;
  sim.terminal = false;
  EXPECT_EQ(sim.RunArguments({"-q", "nosuch.pcb"}), 53);
  EXPECT_EQ(sim.notices(), std::vector<std::string>{"codewash: nosuch.pcb: no such file"});

  // With an option in front the screen's report ("????????.???") stays on the screen.
  SimHost named;
  named.terminal = false;
  named.AddFile("IN.PCB", "hello\r\n");
  named.AddFault({.op = SimHost::Op::kOpenAppend, .name = "OUT.TXT", .code = 76});
  EXPECT_EQ(named.RunArguments({"-o", "out.txt", "in.pcb"}), 76);
  ASSERT_FALSE(named.notices().empty());
  EXPECT_EQ(named.notices().back(), "codewash: out.txt: cannot create: no such folder");
  for (const std::string& line : named.notices()) EXPECT_EQ(line.find("????"), std::string::npos);
}

}  // namespace
}  // namespace codewash
