// "-" as the input once an option stands in front, a missing name, and quiet runs.
#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

constexpr const char* kInput = "@X0FHello @USER@\r\n@CLS@\r\nplain\r\n";
// The colour code and the macros are gone, but the line that held only @CLS@ stays as an empty
// one; RBLANK is what removes it.
constexpr const char* kPlain = "Hello Tobin Vale\r\n\r\nplain\r\n";

TEST(StandardInput, ADashReadsStandardInput) {
  struct Case {
    std::vector<std::string> arguments;
    const char* output;
    std::string expected;
  };
  // Whatever option comes first, even a bare "--", makes the dash mean standard input, and option
  // words may still follow it after a semicolon.
  for (const Case& c : {
           Case{{"-o", "-", "-"}, SimHost::kStandardOutputFile, kPlain},
           Case{{"--", "-"}, "Strip.$$$", kPlain},
           Case{{"-o", "out.txt", "-;RBLANK"}, "OUT.TXT", "Hello Tobin Vale\r\nplain\r\n"},
           Case{{"--words=upcase", "-"}, "Strip.$$$", "HELLO TOBIN VALE\r\n\r\nPLAIN\r\n"},
       }) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SimHost sim;
    sim.AddFile(SimHost::kStandardInputFile, kInput);
    // A decoy with other text: a run that opened the file of this name would write the wrong
    // output.
    sim.AddFile("-", "the file named -\r\n");
    EXPECT_EQ(sim.RunArguments(c.arguments), 0);
    if (!c.expected.empty()) {
      EXPECT_EQ(sim.FileText(c.output), c.expected);
    }
    EXPECT_EQ(sim.FileText(SimHost::kStandardInputFile), kInput);
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

// Closed from the start, there is nothing to read, which is not an empty file: the run fails
// with the bad file number, says why, and the output named is not made.
TEST(StandardInput, AClosedOneFailsInsteadOfReadingNothing) {
  // One run names an output file and the other writes to standard output, so both kinds of output
  // are shown to stay untouched.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"-q", "-o", "out.txt", "-"}, {"-o", "-", "-"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    SimHost sim;
    sim.terminal = false;
    sim.AddFault({.op = SimHost::Op::kOpenRead,
                  .name = SimHost::kStandardInputFile,
                  .code = kBadFileNumber});
    EXPECT_EQ(sim.RunArguments(arguments), kBadFileNumber);
    // Stops the test here on an empty list, on which back() would be undefined.
    ASSERT_FALSE(sim.notices().empty());
    EXPECT_EQ(sim.notices().back(), "codewash: (standard input): cannot open: it is closed");
    EXPECT_FALSE(sim.Exists("OUT.TXT"));
    EXPECT_EQ(sim.FileText(SimHost::kStandardOutputFile), "");
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

// A and B become their EBCDIC codes 0xC1 and 0xC2, while the line end is kept as CR LF.
TEST(StandardInput, EbcdicTranslationReadsItToo) {
  SimHost sim;
  sim.AddFile(SimHost::kStandardInputFile, "AB\r\n");
  EXPECT_EQ(sim.RunArguments({"-q", "-;ENCRIPT"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "\xC1\xC2\r\n");
}

// With no option in front the dash is taken as a plain name, even though standard input has text
// waiting.
TEST(StandardInput, ADosStyleDashIsStillAFileName) {
  SimHost sim;
  sim.AddFile(SimHost::kStandardInputFile, kInput);
  sim.AddFile("-", "the file named -\r\n");
  EXPECT_EQ(sim.RunArguments({"-"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "the file named -\r\n");
}

TEST(StandardInput, TheStripWindowShowsStdin) {
  SimHost sim;
  sim.AddFile(SimHost::kStandardInputFile, kInput);
  // The window is closed before the run ends, so the screen has to be caught while its bottom
  // frame still shows the names.
  sim.CaptureScreenWhen([](const Screen& screen) {
    return TextAt(screen, 22, 2, 77).find(" (stdin) -> Strip.$$$ ") != std::string::npos;
  });
  EXPECT_EQ(sim.RunArguments({"--", "-"}), 0);
  EXPECT_TRUE(sim.captured().has_value());
}

// The missing name is noticed before anything is opened or painted, so even "-o out.txt" leaves no
// trace on the disk.
TEST(StandardInput, OptionsWithoutANameEndWithCodeTwo) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"-q"}, {"--lf"}, {"--"}, {"-o", "out.txt"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    SimHost sim;
    EXPECT_EQ(sim.RunArguments(arguments), 2);
    EXPECT_EQ(sim.notices(),
              std::vector<std::string>{"codewash: no input file; give - for standard input"});
    EXPECT_TRUE(sim.operations().empty());
    EXPECT_EQ(sim.frames(), 0);
  }
  // No argument at all keeps the usage screen.
  SimHost sim;
  sim.terminal = false;
  EXPECT_EQ(sim.RunArguments({}), 0);
  ASSERT_GE(sim.notices().size(), 2u);
  // The hint on what to type comes last, so the usage line is the one before it; the size check
  // above keeps this index in range.
  EXPECT_EQ(sim.notices()[sim.notices().size() - 2], "You must supply a FileName.Ext to Strip!");
  EXPECT_TRUE(sim.notices().back().ends_with("(codewash -o - -)"));  // what to type instead
}

// The clock stands still in a quiet run: with no wait and no tone, the ticks at the end equal
// those at the start.
TEST(QuietRun, NoScreenAndNoWaitsEvenOnATerminal) {
  SimHost sim;
  sim.AddFile("IN.PCB", kInput);
  const std::uint32_t start = sim.Ticks();
  EXPECT_EQ(sim.RunArguments({"-q", "IN.PCB"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), kPlain);
  EXPECT_EQ(sim.frames(), 0);
  EXPECT_EQ(sim.Ticks(), start);
  EXPECT_TRUE(sim.tones().empty());
  EXPECT_TRUE(sim.notices().empty());

  SimHost missing;
  EXPECT_EQ(missing.RunArguments({"--quiet", "NOSUCH.PCB"}), 53);
  // A new host starts at the same tick as the first, so `start` serves for this run too.
  EXPECT_EQ(missing.Ticks(), start);
  EXPECT_EQ(missing.frames(), 0);
  // Quiet silences the screen and the tones, not the reason for a failure.
  EXPECT_FALSE(missing.notices().empty());
}

}  // namespace
}  // namespace codewash
