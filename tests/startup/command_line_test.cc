// The options in front of the DOS-style tail.
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include "startup/help_text.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

using Action = CommandLine::Action;

// Each row is parsed from scratch and checked for the action and the words left over. Three
// endings are told apart: an empty line still runs, options with no input word after them give
// kNoInput, and a wrong option gives kBadOption even when an input follows.
TEST(ParseCommandLine, OptionsComeFirstAndTheRestIsTheTail) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> tail;
  };
  // Parsing stops at the first word that is no option, or just after "--", which is itself
  // dropped: "--lf", "--", "--help" leaves "--help" as a plain word. A lone "-" also counts as a
  // word, so it can open the tail.
  const std::vector<Case> cases = {
      {{}, Action::kRun, {}},
      {{"BULLET1;RBLANK"}, Action::kRun, {"BULLET1;RBLANK"}},
      {{"/BULLET1", "--lf"}, Action::kRun, {"/BULLET1", "--lf"}},  // options only in front
      {{"--lf", "--", "--help"}, Action::kRun, {"--help"}},
      {{"-", "x"}, Action::kRun, {"-", "x"}},
      {{"-h"}, Action::kHelp, {}},
      {{"--help", "FILE"}, Action::kHelp, {"FILE"}},
      {{"-V"}, Action::kVersion, {}},
      {{"--version"}, Action::kVersion, {}},
      {{"--bogus", "FILE"}, Action::kBadOption, {}},
      {{"-x"}, Action::kBadOption, {}},
      {{"--lf=yes"}, Action::kBadOption, {}},
      {{"-o"}, Action::kBadOption, {}},
      {{"--output"}, Action::kBadOption, {}},
      {{"--output", "OUT", "IN"}, Action::kRun, {"IN"}},  // the value as the next word
      {{"--jobs", "2", "IN"}, Action::kRun, {"IN"}},
      {{"--output-dir", "OUT", "A", "B"}, Action::kRun, {"A", "B"}},
      {{"-q", "-"}, Action::kRun, {"-"}},
      {{"-q", "-;RBLANK"}, Action::kRun, {"-;RBLANK"}},
      {{"-q"}, Action::kNoInput, {}},
      {{"--"}, Action::kNoInput, {}},
      {{"--words=rblank"}, Action::kNoInput, {}},
      {{"--words=RBLANK,BOLD", "IN"}, Action::kBadOption, {}},
      {{"--words=", "IN"}, Action::kBadOption, {}},
      {{"-q=1", "IN"}, Action::kBadOption, {}},
      {{"--output="}, Action::kBadOption, {}},
      {{"-j", "0"}, Action::kBadOption, {}},
      {{"--jobs=2x"}, Action::kBadOption, {}},
      {{"-o", "OUT", "-d", "DIR", "A"}, Action::kBadOption, {}},  // -d names every output
      {{"-d", "DIR", "--output=OUT", "A"}, Action::kBadOption, {}},
      {{"--files-from=LIST", "-d", "DIR"}, Action::kRun, {}},  // the inputs are in LIST
      {{"-0", "--files-from", "-", "-d", "DIR", "A"}, Action::kRun, {"A"}},
      {{"--files-from=LIST", "A"}, Action::kBadOption, {}},  // a list is for -d
      {{"-0", "-d", "DIR"}, Action::kNoInput, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // The tail is not compared for a bad option, so the empty tails in those rows promise nothing
    // about tail_words.
    if (c.action != Action::kBadOption) {
      EXPECT_EQ(line.tail_words, c.tail);
    }
  }
}

// The same variable takes one parse after another, so each block also relies on nothing being
// carried over from the block before it.
TEST(ParseCommandLine, ReadsOptionValues) {
  CommandLine line = ParseCommandLine({"-o", "out.txt", "--lf", "--all-codes", "-j3", "IN"});
  EXPECT_EQ(line.options.output, "out.txt");
  EXPECT_TRUE(line.options.lf_ends_line);
  EXPECT_TRUE(line.options.all_codes);
  EXPECT_EQ(line.options.jobs, 3);
  EXPECT_EQ(line.tail_words, std::vector<std::string>{"IN"});

  // The glued form "-o-" first sets the output to "-", then "--output=final.txt" replaces it: the
  // short and long spellings fill the same field.
  line = ParseCommandLine({"-o-", "--jobs=8", "--output=final.txt", "IN"});
  EXPECT_EQ(line.options.output, "final.txt");  // the last one counts
  EXPECT_EQ(line.options.jobs, 8);

  // Every value here stands in the next argument instead of behind "=". Naming both an output and
  // an output folder is a conflict by the table above, so only the values are checked here, not
  // the action; they and the tail are filled in all the same.
  line = ParseCommandLine({"--output", "a.txt", "--jobs", "4", "--output-dir", "OUT", "--quiet",
                           "--words", "rblank;upcase", "IN"});
  EXPECT_EQ(line.options.output, "a.txt");
  EXPECT_EQ(line.options.jobs, 4);
  EXPECT_EQ(line.options.output_dir, "OUT");
  EXPECT_TRUE(line.options.quiet);
  // Words are stored in capitals with a semicolon in front of each one, the first included, so
  // "rblank;upcase" becomes ";RBLANK;UPCASE".
  EXPECT_EQ(line.options.words, ";RBLANK;UPCASE");
  // No option on this line asks for this by name; it comes with the options in front, and the bare
  // "IN" line further down leaves it false.
  EXPECT_TRUE(line.options.dash_reads_input);
  EXPECT_EQ(line.tail_words, std::vector<std::string>{"IN"});

  // A comma separates words as well as a semicolon does, and the blank after it is dropped instead
  // of becoming part of the second word.
  EXPECT_EQ(ParseCommandLine({"-d", "OUT", "--words=locase, Rblank", "IN"}).options.words,
            ";LOCASE;RBLANK");

  line = ParseCommandLine({"--null", "-d", "OUT", "--files-from", "names.txt"});
  EXPECT_EQ(line.files_from, "names.txt");
  EXPECT_TRUE(line.null_separated);
  // Reading the list from "-" does not by itself switch to null-separated names; that takes --null
  // or -0.
  EXPECT_FALSE(ParseCommandLine({"-d", "OUT", "--files-from=-"}).null_separated);

  // With no options at all, the fields show their defaults.
  line = ParseCommandLine({"IN"});
  EXPECT_EQ(line.options.output, "Strip.$$$");
  EXPECT_FALSE(line.options.lf_ends_line || line.options.all_codes || line.options.quiet);
  EXPECT_FALSE(line.options.dash_reads_input);  // a DOS-style line keeps "-" as a name
}

// The parser hands over two things, the option to quote and what it needs, and BadOptionLine
// builds the sentence from them. The option is quoted as typed: "--jobs=many" keeps its glued
// value, while "--jobs", "x" is quoted without the x. A letter out of a bundle gets its own dash,
// so "-qj0" is reported as "-j0".
TEST(ParseCommandLine, TheLineForABadOptionSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  // A std::string, not a bare literal, so that the rows can append it with a plus sign.
  const std::string help = "; try 'codewash --help' for more information";
  const Case cases[] = {
      {{"--frobnicate=1", "IN"}, "codewash: invalid option '--frobnicate=1'" + help},
      {{"-x", "IN"}, "codewash: invalid option '-x'" + help},
      {{"-j", "0", "IN"}, "codewash: option '-j' takes a number of threads, 1 or more" + help},
      {{"--jobs=many", "IN"},
       "codewash: option '--jobs=many' takes a number of threads, 1 or more" + help},
      {{"-o"}, "codewash: option '-o' takes a file name" + help},
      {{"--output"}, "codewash: option '--output' takes a file name" + help},
      {{"--jobs"}, "codewash: option '--jobs' takes a number of threads, 1 or more" + help},
      {{"--jobs", "x", "IN"},
       "codewash: option '--jobs' takes a number of threads, 1 or more" + help},
      {{"-d"}, "codewash: option '-d' takes a folder name" + help},
      {{"--output-dir="}, "codewash: option '--output-dir=' takes a folder name" + help},
      {{"--output=", "IN"}, "codewash: option '--output=' takes a file name" + help},
      {{"--lf=yes", "IN"}, "codewash: option '--lf=yes' takes no value" + help},
      {{"--files-from="},
       "codewash: option '--files-from=' takes a file name, or - for standard input" + help},
      {{"-d", "DIR", "--files-from"},
       "codewash: option '--files-from' takes a file name, or - for standard input" + help},
      {{"--nul=1", "IN"}, "codewash: option '--nul=1' takes no value" + help},
      {{"-hx"}, "codewash: invalid option '-x'" + help},  // -h and -x, bundled
      {{"-qj0", "IN"}, "codewash: option '-j0' takes a number of threads, 1 or more" + help},
      {{"--jo=x", "IN"}, "codewash: option '--jo=x' takes a number of threads, 1 or more" + help},
      {{"--qu=1", "IN"}, "codewash: option '--qu=1' takes no value" + help},
      {{"--form"},
       "codewash: option '--form' takes text, utf8, ansi, html, html-fragment, pipe, ctrl-a, "
       "pcboard or png" +
           help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, CommandLine::Action::kBadOption);
    EXPECT_EQ(BadOptionLine(line.bad_option, line.option_needs), c.line);
  }
}

TEST(ParseCommandLine, TakesTheFormsOfGetoptLong) {
  // Short options bundled, with the value glued on or in the next argument.
  CommandLine line = ParseCommandLine({"-qo", "-", "IN"});
  // In "-qo" the q takes no value, so reading goes on to o; nothing is left behind o, so its value
  // is the next argument, "-".
  EXPECT_EQ(line.action, Action::kRun);
  EXPECT_TRUE(line.options.quiet);
  EXPECT_EQ(line.options.output, "-");
  EXPECT_EQ(line.tail_words, std::vector<std::string>{"IN"});
  line = ParseCommandLine({"-qoOUT", "-j2", "IN"});
  EXPECT_TRUE(line.options.quiet);
  EXPECT_EQ(line.options.jobs, 2);
  // Once o is reached, the rest of the bundle is its value: OUT is not read as three more options.
  EXPECT_EQ(line.options.output, "OUT");
  // Long names cut short while only one fits; a name spelled out wins over a longer one
  // ("--output" is the whole of one name and the start of "--output-dir").
  line = ParseCommandLine({"--form=html", "--wor=rblank", "--al", "--l", "--rep", "IN"});
  // Each shortened name above is the start of just one option, so the line is accepted.
  EXPECT_EQ(line.action, Action::kRun);
  EXPECT_EQ(line.options.format, OutputFormat::kHtml);
  EXPECT_EQ(line.options.words, ";RBLANK");
  EXPECT_TRUE(line.options.all_codes && line.options.lf_ends_line && line.options.report);
  EXPECT_EQ(line.tail_words, std::vector<std::string>{"IN"});
  EXPECT_EQ(ParseCommandLine({"--output", "x", "IN"}).options.output, "x");
  line = ParseCommandLine({"--out=x", "IN"});
  EXPECT_EQ(line.action, Action::kBadOption);
  // An ambiguous name is reported through the conflict field and ConflictingOptionsLine, not
  // through bad_option as a misspelt one is.
  EXPECT_EQ(ConflictingOptionsLine(line.conflict),
            "codewash: option '--out=x' is ambiguous: it may be --output or --output-dir; try "
            "'codewash --help' for more information");
  // The tail starts at the first word that is no option, and a name's own words stay.
  line = ParseCommandLine({"-q", "-;RBLANK", "-o", "x"});
  // "-;RBLANK" begins with a dash but is a word, so the "-o" behind it is no longer read as an
  // option. The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(line.tail_words, (std::vector<std::string>{"-;RBLANK", "-o", "x"}));
  line = ParseCommandLine({"IN", "-o", "x"});
  EXPECT_EQ(line.tail_words, (std::vector<std::string>{"IN", "-o", "x"}));
  // Here "-o" came after the tail had begun, so it named no output.
  EXPECT_FALSE(line.options.output_named);
  // Each parse starts afresh.
  EXPECT_EQ(ParseCommandLine({"-q", "IN"}).tail_words, std::vector<std::string>{"IN"});
}

// Runs the whole program on the simulated host. The input exists, so the code 2 cannot come from a
// missing file.
TEST(RunCodewash, AnUnknownOptionEndsWithCodeTwoBeforeAnythingIsDrawn) {
  SimHost sim;
  sim.AddFile("IN.PCB", "text\r\n");
  EXPECT_EQ(sim.RunArguments({"--bogus", "IN.PCB"}), 2);
  // This is the default output name in capitals; its absence shows that no output was created.
  EXPECT_FALSE(sim.Exists("STRIP.$$$"));
  EXPECT_TRUE(sim.operations().empty());
  // An assertion that stops the test, because calling front() on an empty list would be undefined.
  ASSERT_FALSE(sim.notices().empty());
  EXPECT_NE(sim.notices().front().find("--bogus"), std::string::npos);
}

// Either option would be accepted alone; only the pair is refused, and before OUT.TXT is created.
TEST(RunCodewash, OutputAndOutputFolderTogetherEndWithCodeTwo) {
  SimHost sim;
  sim.AddFile("IN.PCB", "text\r\n");
  EXPECT_EQ(sim.RunArguments({"-o", "OUT.TXT", "-d", "OUT", "IN.PCB"}), 2);
  EXPECT_FALSE(sim.Exists("OUT.TXT"));
  EXPECT_TRUE(sim.operations().empty());
  ASSERT_EQ(sim.notices().size(), 1u);
  EXPECT_EQ(sim.notices().front(),
            "codewash: -o and -d cannot be used together: -d names every output; try "
            "'codewash --help' for more information");
}

}  // namespace
}  // namespace codewash
