// What the options in front of the tail do before any run: help, version, a bad option.
#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

// Splits at LF and leaves it out. "a\n\nb" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // Keeps a last line that has no LF, while text ending in LF gets no extra empty line: "a\n"
  // gives just "a".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool HasLineStartingWith(const std::string& text, const std::string& start) {
  for (const std::string& line : Lines(text)) {
    // A line that is empty or all blanks has to be passed over first, because substr with npos as
    // its start throws.
    if (line.find_first_not_of(' ') != std::string::npos &&
        line.substr(line.find_first_not_of(' ')).starts_with(start)) {
      return true;
    }
  }
  return false;
}

TEST(OptionActions, HelpGoesToStandardOutputAndTouchesNothing) {
  // The third case has a file and a word behind the option, which must not start a run.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"--help", "IN.PCB;RBLANK"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    SimHost sim;
    sim.AddFile("IN.PCB", "text\r\n");
    EXPECT_EQ(sim.RunArguments(arguments), 0);
    const std::string help = sim.standard_output();
    const std::vector<std::string> lines = Lines(help);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Usage: codewash [OPTION]... FILENAME.EXT[;OPTION[;OPTION]]");
    for (const char* word : {"RBLANK", "UPCASE", "LOCASE", "ENCRIPT", "DECRIPT"}) {
      EXPECT_TRUE(HasLineStartingWith(help, word)) << word;
    }
    // The two blanks after the last "--" make it match the entry for the bare marker and not an
    // option that begins with two dashes.
    for (const char* option : {"-h, --help", "-V, --version", "-o, --output=FILE", "--lf",
                               "--all-codes", "-j, --jobs=N", "--  "}) {
      EXPECT_TRUE(HasLineStartingWith(help, option)) << option;
    }
    // The blank after each code prevents a match with a longer number, such as 2 with 25.
    for (const char* code : {"0 ", "2 ", "53 ", "70 ", "other ", "128+N "}) {
      EXPECT_TRUE(HasLineStartingWith(help, code)) << code;
    }
    // It fits a terminal of 80 columns and ends its last line.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
    EXPECT_TRUE(help.ends_with("\n"));
    EXPECT_TRUE(sim.notices().empty());
    // No file operation, frame or drawing may happen, so the help text can be sent to a file or a
    // pipe without screen output mixed in.
    EXPECT_TRUE(sim.operations().empty());
    EXPECT_EQ(sim.frames(), 0);
    EXPECT_FALSE(sim.drawing());
  }
}

TEST(OptionActions, VersionNamesTheProgramAndItsLicence) {
  for (const char* option : {"-V", "--version"}) {
    SCOPED_TRACE(option);
    SimHost sim;
    EXPECT_EQ(sim.RunArguments({option}), 0);
    const std::vector<std::string> lines = Lines(sim.standard_output());
    // Three lines must exist before they are indexed below.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Codewash v1.0");
    EXPECT_EQ(lines[1], "Copyright (c) 2026 The Codewash developers");
    EXPECT_TRUE(lines[2].starts_with("MIT License")) << lines[2];
    EXPECT_TRUE(sim.notices().empty());
    EXPECT_EQ(sim.frames(), 0);
  }
}

TEST(OptionActions, ABadOptionIsOneLineOnStandardErrorAndCodeTwo) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  };
  // The last case puts a good option first, so the message must name '-z', the one at fault, and
  // not simply the first argument.
  for (const Case& c :
       {Case{{"--bogus", "IN.PCB"}, "'--bogus'"}, Case{{"-x"}, "'-x'"},
        Case{{"--lf=yes"}, "'--lf=yes'"}, Case{{"-o"}, "'-o'"},
        Case{{"--jobs=0", "IN.PCB"}, "'--jobs=0'"}, Case{{"--lf", "-z", "IN.PCB"}, "'-z'"}}) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SimHost sim;
    sim.AddFile("IN.PCB", "text\r\n");
    EXPECT_EQ(sim.RunArguments(c.arguments), 2);
    ASSERT_EQ(sim.notices().size(), 1u);
    EXPECT_NE(sim.notices()[0].find(c.named), std::string::npos) << sim.notices()[0];
    EXPECT_NE(sim.notices()[0].find("codewash --help"), std::string::npos);
    // Standard output stays empty, so a caller collecting it does not take the complaint for
    // results.
    EXPECT_EQ(sim.standard_output(), "");
    EXPECT_TRUE(sim.operations().empty());
    EXPECT_EQ(sim.frames(), 0);
  }
}

// An empty command line is not an error and is not the same as --help: the usage is drawn on the
// screen, the code is 0 and standard output gets nothing.
TEST(OptionActions, WithoutArgumentsTheUsageScreenStays) {
  SimHost sim;
  EXPECT_EQ(sim.RunArguments({}), 0);
  // Only the first 13 characters are compared, the length of the expected text, so the rest of the
  // row may hold anything.
  EXPECT_EQ(sim.RowText(1).substr(0, 13), "Codewash v1.0");
  EXPECT_EQ(sim.RowText(3).substr(0, 40), "You must supply a FileName.Ext to Strip!");
  EXPECT_GT(sim.frames(), 0);
  EXPECT_EQ(sim.standard_output(), "");
}

}  // namespace
}  // namespace codewash
