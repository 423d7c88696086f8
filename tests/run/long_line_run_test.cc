// Lines whose text is far longer than the input holds: codes whose values put in far more than
// they take out, in every format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/format_text.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

struct Output {
  int exit_code;
  std::string text;
};

Output RunLines(const std::string& input, std::vector<std::string> options,
                const std::string& words = "") {
  SimHost sim;
  sim.environment.push_back("LONG=" + std::string(2000, 'v'));
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"-o", "-", "in.pcb" + words});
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
    std::string words;
  };
  // About 20 to 30 MB of text from a line of 80 KB to 4 MB.
  const std::vector<Case> cases = {
      {"an environment value", Copies("@ENV=LONG@ ", 10000), {}, ""},
      {"the same on worker threads", Copies("@ENV=LONG@ ", 30000), {"-j", "3"}, ""},
      {"the same as html", Copies("@ENV=LONG@ ", 10000), {"--format=html"}, ""},
      {"a width field", Copies("@USER:255@", 80000), {"--all-codes"}, ""},
      {"a width field as ansi", Copies("@USER:255@", 80000), {"--all-codes", "--format=ansi"}, ""},
      {"line feeds that RBLANK blanks",
       "x" + std::string(4'000'000, '\n') + "Tobin",
       {},
       ";RBLANK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Output out = RunLines("before\r\n" + c.line + "\r\nafter\r\n", c.options, c.words);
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
  EXPECT_EQ(out.text,
            Copies("Zmodem  (Batch U/L and D/L)" + std::string(2000, 'V'), 4000) + "\r\n");
}

TEST(LongLineRun, ALineWhoseFormattedTextIsLongerThanTheBufferComesOutWhole) {
  // About 3 MB of ansi or html from each line, written part by part as it is made.
  const std::string line = Copies("@X1F<&@X4E x", 100000);
  const std::string input = "first\r\n" + line + "\r\n" + line + "\r\nlast\r\n";
  const Output ansi = RunLines(input, {"--format=ansi"});
  EXPECT_EQ(ansi.exit_code, 0);
  const std::string described = Copies("{1F}<&{4E} x", 100000) + "\n";
  // Compared whole, not shown: each text is megabytes long.
  EXPECT_TRUE(DescribeAnsi(ansi.text) == "first\n" + described + described + "{4E}last\n");
  const std::string text =
      "first\n" + Copies("<& x", 100000) + "\n" + Copies("<& x", 100000) + "\nlast\n";
  for (const auto& [name, format] :
       {std::pair{"utf8", OutputFormat::kUtf8}, std::pair{"html", OutputFormat::kHtml},
        std::pair{"html-fragment", OutputFormat::kHtmlFragment}}) {
    SCOPED_TRACE(name);
    const Output out = RunLines(input, {std::string("--format=") + name, "--columns=0"});
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_TRUE(TextOfFormat(format, out.text) == text);
    // Wrapped, the line is as many rows, written part by part all the same.
    const Output rows = RunLines(input, {std::string("--format=") + name, "--columns=80"});
    EXPECT_EQ(rows.exit_code, 0);
    EXPECT_TRUE(TextOfFormat(format, rows.text) == WrapRows(text, 80));
  }
  // A board's dialect too, with a look-alike in every piece.
  const Output pcboard = RunLines("@X1F" + Copies("a@X19", 300000) + "\r\n", {"--format=pcboard"});
  EXPECT_EQ(pcboard.exit_code, 0);
  EXPECT_TRUE(pcboard.text == "@X1F" + Copies("a@@X1FX19", 300000) + "\r\n");
}

}  // namespace
}  // namespace codewash
