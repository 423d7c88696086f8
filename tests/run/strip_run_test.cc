// Whole runs of the strip pipeline on the simulated machine.
#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

// One run of the pipeline: the command tail and the input bytes go in, the exact bytes of the work
// file are expected out.
struct PipelineCase {
  // Also becomes the name of the test, so two cases must still differ once their blanks and
  // punctuation are underscores.
  const char* what;
  // Passed as a single argument, the file name and its option words parted by semicolons.
  std::string tail;
  std::string input;
  std::string expected;  // the work file
};

// GoogleTest finds this by argument lookup and prints the short text instead of the bytes of the
// object.
void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.what; }

class StripRun : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(StripRun, WritesTheWorkFile) {
  const PipelineCase& c = GetParam();
  SimHost sim;
  sim.AddFile("IN.PCB", c.input);
  EXPECT_EQ(sim.RunArguments({c.tail}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), c.expected);
  // A handle left open would show here, whichever way the input ended.
  EXPECT_EQ(sim.open_handles(), 0);
}

const std::string kThirty(30, 'x');

// The input's bytes need care: the string with a NUL is built with its length, as it would
// otherwise stop at the NUL, and the literal after \x1a is split because \x1ac would be read as
// one escape. The length limit is tested on both sides: 14 letters, the bar, 11 letters and 4
// digits make 30 characters and keep the bar; one digit more loses it. With RBLANK a stray line
// feed acts like a tab: after "ab" at column 2 it fills six blanks up to column 8.
INSTANTIATE_TEST_SUITE_P(
    Pipeline, StripRun,
    ::testing::Values(
        PipelineCase{"empty input", "in.pcb", "", ""},
        PipelineCase{"crlf lines, last without end", "in.pcb", "one\r\ntwo\r\nthree",
                     "one\r\ntwo\r\nthree\r\n"},
        PipelineCase{"bare cr ends a line too", "in.pcb", "a\rb\r", "a\r\nb\r\n"},
        PipelineCase{"lf-only file is one line", "in.pcb", "a\nb\nc\n", "a\nb\nc\n\r\n"},
        PipelineCase{"cr right after a stray lf stays", "in.pcb", "a\n\rb\r\nc", "a\n\rb\r\nc\r\n"},
        PipelineCase{"nul bytes dropped", "in.pcb", std::string("a\0b\r\n", 5), "ab\r\n"},
        PipelineCase{"ctrl-z ends the input", "in.pcb",
                     "a\r\nb\x1a"
                     "c\r\n",
                     "a\r\nb\r\n"},
        PipelineCase{"ctrl-z after the last line end", "in.pcb", "a\r\n\x1a", "a\r\n"},
        PipelineCase{"blank lines kept without RBLANK", "in.pcb", "a\r\n   \r\n\r\nb",
                     "a\r\n   \r\n\r\nb\r\n"},
        PipelineCase{"blank lines dropped with RBLANK", "in.pcb;RBLANK", "a\r\n \t \r\n\r\nb",
                     "a\r\nb\r\n"},
        PipelineCase{"option words in small letters", "in.pcb;upcase", "Mixed Case",
                     "MIXED CASE\r\n"},
        PipelineCase{"two semicolons count as one", ";;in.pcb;;RBLANK", "a\r\n\r\nb", "a\r\nb\r\n"},
        PipelineCase{"a blank before the option word stops it", "in.pcb; UPCASE", "a", "a\r\n"},
        PipelineCase{"a fourth word is never read", "in.pcb;RBLANK;UPCASE;LOCASE", "Ab\r\n\r\n",
                     "AB\r\n"},
        PipelineCase{"UPCASE with LOCASE writes small letters", "in.pcb;UPCASE;LOCASE", "MiXeD",
                     "mixed\r\n"},
        PipelineCase{"DELETE LINE dropped without options", "in.pcb",
                     "a\r\nDELETE LINE\r\n  DELETE LINE \r\ndelete line\r\nb",
                     "a\r\ndelete line\r\nb\r\n"},
        PipelineCase{"DELETE LINE in any case dropped with LOCASE", "in.pcb;LOCASE",
                     "A\r\nDELETE LINE\r\ndelete line\r\nB", "a\r\nb\r\n"},
        PipelineCase{"form feeds become blanks", "in.pcb", "a\fb\r\n\f\f", "a b\r\n  \r\n"},
        PipelineCase{"form-feed line dropped with RBLANK", "in.pcb;RBLANK", "a\r\n\f\f\r\nb",
                     "a\r\nb\r\n"},
        PipelineCase{"RBLANK expands a stray lf to the next tab stop", "in.pcb;RBLANK", "ab\ncd",
                     "ab      cd\r\n"},
        PipelineCase{"RBLANK drops a line of line feeds", "in.pcb;RBLANK", "x\r\n\n\n", "x\r\n"},
        // Only lines that may hold codes go through the code pass, which removes bars.
        PipelineCase{"30 characters are left alone", "in.pcb", "abcdefghijklmn|pqrstuvwxyz1234",
                     "abcdefghijklmn|pqrstuvwxyz1234\r\n"},
        PipelineCase{"31 characters are rewritten", "in.pcb", "abcdefghijklmn|pqrstuvwxyz12345",
                     "abcdefghijklmnpqrstuvwxyz12345\r\n"},
        PipelineCase{"blanks and tabs around do not count", "in.pcb",
                     " \t abcdefghijklmn|pqrstuvwxyz1234\t ",
                     " \t abcdefghijklmn|pqrstuvwxyz1234\t \r\n"},
        PipelineCase{"a leading bar is rewritten", "in.pcb", "  | menu", "    menu\r\n"},
        PipelineCase{"a bar later on is not", "in.pcb", "a | b", "a | b\r\n"},
        PipelineCase{"a slash sends a line to the code pass", "in.pcb", "a|b/c", "ab/c\r\n"},
        PipelineCase{"codes go, macros are filled", "in.pcb", "@X1FHi @FIRST@@CLS@",
                     "Hi Tobin\r\n"},
        PipelineCase{"upload lines are dropped", "in.pcb", "a\r\n| Uploaded by: X\r\nb",
                     "a\r\nb\r\n"},
        PipelineCase{"a line of codes alone vanishes with RBLANK", "in.pcb;RBLANK",
                     "a\r\n@X07@CLS@\r\nb", "a\r\nb\r\n"},
        PipelineCase{"a long line is written whole", "in.pcb", std::string(200, 'q'),
                     std::string(200, 'q') + "\r\n"},
        PipelineCase{"the file name may be given with a slash", "/in.pcb", "a", "a\r\n"}),
    [](const ::testing::TestParamInfo<PipelineCase>& info) {
      // Test names allow letters, digits and underscores, so the rest is replaced: "a bar later on
      // is not" becomes a_bar_later_on_is_not.
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
      return name;
    });

// Each input is run twice, with --lf and without, so that a case passes only if the option makes
// the difference.
TEST(StripRun, WithLfABareLineFeedEndsALine) {
  struct Case {
    std::string tail, input, expected;
  };
  // In "@X1Fred" the code takes the F as its second colour digit, which leaves "red". In the last
  // case the z is no hex digit, so the Ctrl-Z stands alone, and it still ends the input under
  // --lf.
  for (const Case& c : {
           Case{"in.pcb", "a\nb\nc\n", "a\r\nb\r\nc\r\n"},
           Case{"in.pcb", "a\r\nb\nc", "a\r\nb\r\nc\r\n"},
           Case{"in.pcb", "a\n\rb", "a\r\n\r\nb\r\n"},  // the CR then ends an empty line
           Case{"in.pcb", "@X1Fred\n| bar\nplain\n", "red\r\n  bar\r\nplain\r\n"},
           Case{"in.pcb;RBLANK", "a\n\n \nb\n", "a\r\nb\r\n"},
           Case{"in.pcb;UPCASE", "x\ny\x1az\n", "X\r\nY\r\n"},
       }) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    SimHost sim;
    sim.AddFile("IN.PCB", c.input);
    EXPECT_EQ(sim.RunArguments({"--lf", c.tail}), 0);
    EXPECT_EQ(sim.FileText("Strip.$$$"), c.expected);
    // Without the option the file keeps its DOS reading.
    SimHost dos;
    dos.AddFile("IN.PCB", c.input);
    EXPECT_EQ(dos.RunArguments({c.tail}), 0);
    // For "a\nb\nc\n", for example, the DOS reading keeps the line feeds inside one line and adds
    // a single CR LF at the end.
    EXPECT_NE(dos.FileText("Strip.$$$"), c.expected);
  }
}

struct TailCase {
  const char* what;
  std::vector<std::string> arguments;
};

// A tail with no name in it is answered with the usage text and code 0, and no work file is made.
TEST(StripRun, UsageForAnEmptyBlankOrSlashTail) {
  for (const TailCase& c : {TailCase{"none", {}}, TailCase{"blank", {"   "}},
                            TailCase{"slash", {"/"}}, TailCase{"slash and blanks", {"/  "}}}) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    // Without a terminal the screen's lines are also passed on as notices, which the last check
    // compares.
    sim.terminal = false;
    EXPECT_EQ(sim.RunArguments(c.arguments), 0);
    EXPECT_FALSE(sim.Exists("Strip.$$$"));
    // A row is 80 columns wide, so just the length of the text is compared.
    EXPECT_EQ(sim.RowText(1).substr(0, 13), "Codewash v1.0");
    EXPECT_EQ(sim.RowText(3).substr(0, 40), "You must supply a FileName.Ext to Strip!");
    // The blank entry is the empty row 2 between the title and the message.
    EXPECT_EQ(sim.notices(),
              (std::vector<std::string>{
                  "Codewash v1.0", "", "You must supply a FileName.Ext to Strip!",
                  "codewash: name the file to strip (codewash FILE), or read standard input "
                  "with - after an option (codewash -o - -)"}));
  }
}

// One leading slash is taken off as the DOS way to start a tail; a second one belongs to the name,
// so the file sought is /IN.PCB.
TEST(StripRun, TwoSlashesKeepOneInTheName) {
  SimHost sim;
  sim.AddFile("/IN.PCB", "a");
  EXPECT_EQ(sim.RunArguments({"//in.pcb"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "a\r\n");
}

// The second input fails at its @POS:1@ code with 5, so both the normal end and the failure report
// are timed.
TEST(StripRun, TheEndOfRunWaitsAndTheFailureReportPauseOnlyForAWatcher) {
  struct Case {
    const char* content;
    int exit_code;
    std::uint32_t watched_ticks;  // at least this many with a terminal
  };
  // 12 ticks of waits at the end; the report waits out two tones (3 ticks) and pauses ten
  // seconds (183).
  for (const Case& c : {Case{"a\r\nb\r\n", 0, 12}, Case{"a\r\nx@POS:1@\r\n", 5, 3 + 183}}) {
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(std::string(c.content) + (terminal ? " watched" : " no terminal"));
      SimHost sim;
      sim.terminal = terminal;
      sim.AddFile("IN.PCB", c.content);
      sim.SetTicks(1000);
      EXPECT_EQ(sim.RunArguments({"in.pcb"}), c.exit_code);
      // The line done before the failing one is kept, and nothing of the failing line is written.
      EXPECT_EQ(sim.FileText("Strip.$$$"), c.exit_code ? "a\r\n" : "a\r\nb\r\n");
      if (terminal) {
        EXPECT_GE(sim.Ticks(), 1000 + c.watched_ticks);
      } else {
        // With nobody watching, the clock must not move at all; "at least" would let a short wait
        // slip through.
        EXPECT_EQ(sim.Ticks(), 1000u);
        EXPECT_TRUE(sim.tones().empty());
      }
    }
  }
}

// The old work file survives because the input is found missing before the output is emptied.
TEST(StripRun, NotFoundLeavesTheOldWorkFileAndEndsWith53) {
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "watched" : "no terminal");
    SimHost sim;
    sim.terminal = terminal;
    sim.AddFile("Strip.$$$", "old\r\n");
    const std::uint32_t start = 1000;
    sim.SetTicks(start);
    EXPECT_EQ(sim.RunArguments({"missing.pcb;RBLANK"}), 53);
    EXPECT_EQ(sim.FileText("Strip.$$$"), "old\r\n");
    EXPECT_EQ(sim.RowText(1).substr(0, 13), "Codewash v1.0");
    // The screen shows the name in capitals and without its option word, while the line on
    // standard error further down gives it as typed.
    EXPECT_EQ(sim.RowText(2).substr(0, 24), "  MISSING.PCB Not Found!");
    if (!terminal) {
      // Nobody can hear the tones or watch the message: it goes to standard error at once.
      EXPECT_EQ(sim.notices(),
                (std::vector<std::string>{"Codewash v1.0", "  MISSING.PCB Not Found!",
                                          "codewash: missing.pcb: no such file"}));
      EXPECT_TRUE(sim.tones().empty());
      EXPECT_EQ(sim.Ticks(), start);
      continue;
    }
    // The tones are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(sim.tones().size(), 2u);
    // Times are taken relative to the first tone, which leaves open how many ticks pass before it.
    const std::uint32_t first = sim.tones()[0].start;
    EXPECT_EQ(sim.tones()[0], (SimHost::ToneRecord{1500, 20, first}));
    // The second tone waits for the first to end, 4 ticks after the first wait.
    EXPECT_EQ(sim.tones()[1], (SimHost::ToneRecord{1000, 10, first + 20}));
    // The first tone's 20 ticks and 32 more make 52, a little under three seconds at about 18.2
    // ticks a second. The second tone, 10 ticks long, ends within that time.
    EXPECT_EQ(sim.Ticks(), first + 20 + 16 + 16);
  }
}

// A semicolon makes the tail more than empty, so the run gets past the usage text and looks for a
// file with an empty name: 53 instead of 0.
TEST(StripRun, EmptyNameEndsInNotFound) {
  SimHost sim;
  EXPECT_EQ(sim.RunArguments({";"}), 53);
  EXPECT_EQ(sim.RunArguments({";;;"}), 53);
}

// Input and output are the same file, named in small letters here. Opening the output first would
// empty it before a line was read, so the old text has to be moved aside.
TEST(StripRun, InputThatIsTheWorkFileIsReadNotLost) {
  SimHost sim;
  sim.AddFile("Strip.$$$", "one\r\n\r\ntwo\r\n");
  EXPECT_EQ(sim.RunArguments({"strip.$$$;RBLANK;UPCASE"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "ONE\r\nTWO\r\n");
  // Nothing is left beside it.
  for (const std::string& op : sim.operations()) {
    // rfind() from position 0 can match only at the start, so a name that merely contains DELETE
    // does not count.
    if (op.rfind("DELETE", 0) == 0) {
      // The file set aside is the one thing the run may delete; deleting the work file would lose
      // the result.
      EXPECT_NE(op.find("ASIDE"), std::string::npos) << op;
    }
  }
}

}  // namespace
}  // namespace codewash
