// Where the plain text goes with -o: a named file in place of the work file, or standard output.
#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// Checks where the result goes when -o is given: to a named file, over the input itself, or to
// standard output for a dash. A small input with known plain text goes through the simulated host,
// and the tests look at the target, at the work file Strip.$$$ that must stay absent or unchanged,
// and at what was drawn or sent to standard error. The dash cases take their expected bytes from a
// second host that runs without -o.
constexpr const char* kInput = "@X0FHello @USER@\r\n@CLS@\r\nplain\r\n";
// The colour code goes, @USER@ becomes a name, and the @CLS@ line is left empty. That blank line
// is the one RBLANK drops in the first test.
constexpr const char* kPlain = "Hello Tobin Vale\r\n\r\nplain\r\n";

TEST(OutputOption, TheNamedFileTakesThePlaceOfTheWorkFile) {
  struct Case {
    std::vector<std::string> arguments;
    const char* output;
    std::string expected;
  };
  for (const Case& c : {Case{{"-o", "OUT\\RESULT.TXT", "in.pcb"}, "OUT\\RESULT.TXT", kPlain},
                        Case{{"--output=result.txt", "in.pcb;RBLANK"},
                             "RESULT.TXT",
                             "Hello Tobin Vale\r\nplain\r\n"},
                        Case{{"-oresult.txt", "in.pcb;UPCASE"},
                             "RESULT.TXT",
                             "HELLO TOBIN VALE\r\n\r\nPLAIN\r\n"}}) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SimHost sim;
    sim.AddFile("IN.PCB", kInput);
    sim.AddFile("Strip.$$$", "old work\r\n");
    // Old content in the output shows up if the run appends to the file instead of replacing it.
    sim.AddFile(c.output, "older result that must go\r\n");
    EXPECT_EQ(sim.RunArguments(c.arguments), 0);
    EXPECT_EQ(sim.FileText(c.output), c.expected);
    EXPECT_EQ(sim.FileText("Strip.$$$"), "old work\r\n");
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

TEST(OutputOption, TheWindowNamesTheOutput) {
  struct Case {
    std::string output;
    std::string footer;
  };
  const std::string long_name = "BOARD/" + std::string(40, 'X') + ".TXT";
  // The long name has 50 characters. The footer keeps its last 27, 23 times X and ".TXT", behind
  // three dots, so the end with the extension stays readable.
  for (const Case& c : {Case{"RESULT.TXT", " IN.PCB -> RESULT.TXT "},
                        Case{long_name, " IN.PCB -> ..." + std::string(23, 'X') + ".TXT "}}) {
    SCOPED_TRACE(c.output);
    SimHost sim;
    sim.AddFile("IN.PCB", "x\r\n");
    std::string footer;
    // The footer is read while the program runs, through the idle hook, and the first row that
    // names the input is kept. Later frames cannot overwrite it.
    sim.on_idle = [&](const Screen& screen) {
      const std::string row = TextAt(screen, 22, 2, 77);
      if (footer.empty() && row.find(" IN.PCB") != std::string::npos) footer = row;
    };
    EXPECT_EQ(sim.RunArguments({"-o", c.output, "in.pcb"}), 0);
    EXPECT_NE(footer.find(c.footer), std::string::npos) << footer;
  }
}

TEST(OutputOption, AnInputThatIsTheOutputIsReadBeforeItIsReplaced) {
  for (const char* transform : {"", ";ENCRIPT"}) {
    SCOPED_TRACE(transform);
    SimHost sim;
    sim.AddFile("RESULT.TXT", "@X0Fkept\r\n");
    // The two names differ in case but mean the same file.
    EXPECT_EQ(sim.RunArguments({"-o", "result.txt", std::string("Result.txt") + transform}), 0);
    const std::string result = sim.FileText("RESULT.TXT");
    if (*transform == '\0') {
      EXPECT_EQ(result, "kept\r\n");
    } else {
      // ENCRIPT swaps bytes one for one and keeps the line end, so all 10 bytes remain in number
      // but not in value. An input emptied before it was read would fail the size check.
      EXPECT_EQ(result.size(), std::string("@X0Fkept\r\n").size());
      EXPECT_NE(result, "@X0Fkept\r\n");
    }
    EXPECT_FALSE(sim.Exists("Strip.$$$"));
    // No second copy of the input may be left under this name once the run has ended.
    EXPECT_FALSE(sim.Exists("RESULT.TXT.ASIDE1"));
  }
}

TEST(OutputOption, TheTransformsWriteTheNamedFileToo) {
  SimHost sim;
  sim.AddFile("IN.PCB", "AB\r\n");
  EXPECT_EQ(sim.RunArguments({"-o", "EBCDIC.TXT", "in.pcb;ENCRIPT"}), 0);
  EXPECT_EQ(sim.FileText("EBCDIC.TXT"), "\xC1\xC2\r\n");
  EXPECT_FALSE(sim.Exists("Strip.$$$"));
  // Reads the file the first run wrote, so both runs must share one host.
  EXPECT_EQ(sim.RunArguments({"-o", "BACK.TXT", "ebcdic.txt;DECRIPT"}), 0);
  EXPECT_EQ(sim.FileText("BACK.TXT"), "AB\r\n");
}

TEST(OutputOption, ADashSendsThePlainTextToStandardOutputAndDrawsNothing) {
  for (const char* tail : {"in.pcb", "in.pcb;ENCRIPT"}) {
    SCOPED_TRACE(tail);
    SimHost sim;
    sim.AddFile("IN.PCB", kInput);
    EXPECT_EQ(sim.RunArguments({"-o", "-", tail}), 0);
    // The reference needs its own host: it writes Strip.$$$, which must not exist in the first
    // one.
    SimHost reference;
    reference.AddFile("IN.PCB", kInput);
    EXPECT_EQ(reference.RunArguments({tail}), 0);
    EXPECT_EQ(sim.standard_output(), reference.FileText("Strip.$$$"));
    EXPECT_FALSE(sim.Exists("Strip.$$$"));
    EXPECT_FALSE(sim.Exists("-"));
    EXPECT_EQ(sim.frames(), 0);
    // The host starts with a terminal, so the dash itself must make the run do without it.
    EXPECT_FALSE(sim.HasTerminal());
    EXPECT_TRUE(sim.notices().empty());
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

TEST(OutputOption, WithADashMessagesGoToStandardError) {
  SimHost sim;
  sim.AddFile("Strip.$$$", "old\r\n");
  EXPECT_EQ(sim.RunArguments({"-o", "-", "nosuch.pcb"}), 53);
  // The first two lines are messages that would otherwise be on the screen; the last is the usual
  // failure line. The name is in capitals in the screen message but as typed in the failure line.
  EXPECT_EQ(sim.notices(), (std::vector<std::string>{"Codewash v1.0", "  NOSUCH.PCB Not Found!",
                                                     "codewash: nosuch.pcb: no such file"}));
  EXPECT_EQ(sim.standard_output(), "");
  EXPECT_EQ(sim.FileText("Strip.$$$"), "old\r\n");
  EXPECT_EQ(sim.frames(), 0);

  // With an option in front, a missing name is a mistake, not a call for the usage screen.
  SimHost usage;
  EXPECT_EQ(usage.RunArguments({"-o", "-"}), 2);
  EXPECT_EQ(usage.notices(),
            (std::vector<std::string>{"codewash: no input file; give - for standard input"}));
  EXPECT_EQ(usage.frames(), 0);
}

TEST(OutputOption, AFullStandardOutputEndsAsAFailure) {
  SimHost sim;
  sim.AddFile("IN.PCB", kInput);
  // The first five bytes get through and the write then fails, so standard output holds "Hello"
  // and the run ends with the fault's own code, 61.
  sim.AddFault({.op = SimHost::Op::kWrite,
                .name = SimHost::kStandardOutputFile,
                .code = 61,
                .after_bytes = 5});
  EXPECT_EQ(sim.RunArguments({"-o", "-", "in.pcb"}), 61);
  EXPECT_EQ(sim.standard_output(), std::string(kPlain).substr(0, 5));
  EXPECT_EQ(sim.open_handles(), 0);
  EXPECT_FALSE(sim.notices().empty());
}

}  // namespace
}  // namespace codewash
