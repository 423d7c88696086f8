// --columns: the coloured formats wrap long lines as the caller's screen did.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/format_text.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Runs lines of known length through the formats and checks where each row breaks and which colour
// it starts with. RunFormat puts the input on a fresh simulated machine and returns the exit code
// with what came out on standard output; Pre cuts an HTML page down to its rows. The width comes
// from --columns, from the file's own record with "auto", or from the format's default. Most
// expected rows are written out by hand, while the corpus test takes them from WrapRows.
struct Output {
  int exit_code;
  std::string text;
};

Output RunFormat(const std::string& input, std::vector<std::string> options) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"-o", "-", "in.pcb"});
  const int exit_code = sim.RunArguments(options);
  return {exit_code, sim.standard_output()};
}

std::string Pre(std::string_view page) {
  const std::size_t start = page.find("<pre");
  // Looks for the end of the opening tag from "<pre" on, so its attributes are passed over, and
  // the 2 skips ">" and the line end. The page must hold both tags, as a missing one is not
  // noticed here.
  const std::size_t text = page.find(">\n", start) + 2;
  return std::string(page.substr(text, page.find("</pre>") - text));
}

TEST(ColumnsRun, TheColourCarriesIntoTheNextRow) {
  // Twelve cells at five a row: the colour of the first row's end starts the next one.
  const std::string input = "ab@X1Fcdefgh@X4Eijkl\r\n";
  // Twelve cells make rows of 5, 5 and 2. Each row names its colour again, even where it has not
  // changed.
  EXPECT_EQ(DescribeAnsi(RunFormat(input, {"--format=ansi", "--columns=5"}).text),
            "ab{1F}cde\n{1F}fgh{4E}ij\n{4E}kl\n");
  // A span is closed before the line end and opened again after it. Code 1F becomes fF b1: the
  // second digit is the foreground, the first the background.
  EXPECT_EQ(Pre(RunFormat(input, {"--format=html", "--columns=5"}).text),
            "ab<span class=\"fF b1\">cde</span>\n"
            "<span class=\"fF b1\">fgh</span><span class=\"fE b4\">ij</span>\n"
            "<span class=\"fE b4\">kl</span>\n");
  EXPECT_EQ(RunFormat(input, {"--format=utf8", "--columns=5"}).text, "abcde\nfghij\nkl\n");
}

TEST(ColumnsRun, WrapsWhereTheScreenWrapped) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> options;
    std::string expected;  // the utf8 text
  };
  const std::string eighty(80, 'x');
  // TAB stops are 8 cells apart. In "abc", TAB, "de" the TAB goes from 3 to 8 and "de" fills the
  // row at 10, so the next TAB starts a new row. After "abcdefgh" the next stop would be 16, so
  // the TAB is cut at 10 and "ij" goes below.
  for (const Case& c : {
           Case{"exactly a row adds no empty one",
                eighty + "\r\n\r\n",
                {"--columns=80"},
                eighty + "\n\n"},
           Case{"one cell more is a second row",
                eighty + "y\r\n",
                {"--columns=80"},
                eighty + "\ny\n"},
           Case{"a TAB takes the cells to its stop",
                "abc\tde\tfghi\r\n",
                {"--columns=10"},
                "abc\tde\n\tfg\nhi\n"},
           Case{"a TAB stops at the row's end",
                "abcdefgh\tij\r\n",
                {"--columns=10"},
                "abcdefgh\t\nij\n"},
           Case{"utf8 keeps its lines", eighty + "y\r\n", {}, eighty + "y\n"},
           Case{"0 never wraps", eighty + "y\r\n", {"--columns=0"}, eighty + "y\n"},
           Case{"auto without a record is 80",
                eighty + "y\r\n",
                {"--columns=auto"},
                eighty + "\ny\n"},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    options.push_back("--format=utf8");
    const Output out = RunFormat(c.input, options);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.text, c.expected);
  }
}

TEST(ColumnsRun, AutoTakesTheWidthOfTheSauceRecord) {
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  record[94] = 1;  // a character file
  record[95] = 1;
  // The width is two bytes, low one first; the next byte stays zero, so this is 40.
  record[96] = 40;
  // The 0x1A ends the text and must stand before the record. Fifty cells at 40 make rows of 40 and
  // 10.
  const std::string input = std::string(50, 'x') + "\r\n\x1a" + record;
  EXPECT_EQ(RunFormat(input, {"--format=utf8", "--columns=auto"}).text,
            std::string(40, 'x') + "\n" + std::string(10, 'x') + "\n");
  // Without --columns the page wraps at 80, whatever the record says.
  EXPECT_EQ(Pre(RunFormat(input, {"--format=html"}).text), std::string(50, 'x') + "\n");
}

TEST(ColumnsRun, HtmlWrapsAt80AndTextNever) {
  const std::string input = std::string(100, 'x') + "\r\n";
  EXPECT_EQ(Pre(RunFormat(input, {"--format=html"}).text),
            std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n");
  EXPECT_EQ(Pre(RunFormat(input, {"--format=html-fragment"}).text),
            std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n");
  EXPECT_EQ(RunFormat(input, {"--format=ansi"}).text, std::string(100, 'x') + "\n");
  // Plain text ignores the width and keeps even its CR LF line ends.
  EXPECT_EQ(RunFormat(input, {"--columns=10", "-q"}).text, input);
}

TEST(ColumnsRun, TheBoardsDialectsWrapOnlyWhenTold) {
  // The board wraps a display file at its caller's screen; told to, each row is a line.
  const std::string input = std::string(100, 'x') + "\r\n";
  for (const char* format : {"--format=pipe", "--format=ctrl-a", "--format=pcboard"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(RunFormat(input, {format}).text, input);
    // The added row end is CR LF, as in the input.
    EXPECT_EQ(RunFormat(input, {format, "--columns=80"}).text,
              std::string(80, 'x') + "\r\n" + std::string(20, 'x') + "\r\n");
  }
}

TEST(ColumnsRun, MembersWideLinesWrapInEveryScreenFormat) {
  const std::vector<std::filesystem::path> corpus = CorpusFiles();
  const auto members = std::find_if(corpus.begin(), corpus.end(), [](const auto& path) {
    return path.filename() == "members01.pcb";
  });
  if (members == corpus.end()) GTEST_SKIP() << "no corpus";
  const std::string input = ReadFileBytes(*members);
  const std::string lines = RunFormat(input, {"--format=utf8"}).text;
  int wide = 0;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // A cell can take several bytes in UTF-8, so the line is turned back before its size is
    // counted as cells.
    if (UnicodeAsText(line).size() > 80) ++wide;
  }
  // Makes sure the file does have lines to wrap, or the checks below would prove little.
  EXPECT_EQ(wide, 22);  // the longest 186 cells
  for (const auto& [option, format] :
       {std::pair{"--format=html", OutputFormat::kHtml},
        std::pair{"--format=html-fragment", OutputFormat::kHtmlFragment},
        std::pair{"--format=ansi", OutputFormat::kAnsi},
        std::pair{"--format=utf8", OutputFormat::kUtf8}}) {
    SCOPED_TRACE(option);
    const Output out = RunFormat(input, {option, "--columns=80"});
    const std::string rows = TextOfFormat(format, out.text);
    // With its markup taken off, each format must show the same rows, so none may break a line
    // elsewhere.
    EXPECT_EQ(rows, WrapRows(lines, 80));
    std::istringstream row_in(rows);
    for (std::string row; std::getline(row_in, row);) EXPECT_LE(UnicodeAsText(row).size(), 80u);
  }
}

TEST(ColumnsRun, AWidthMustBeANumberOrAuto) {
  // A sign, a word, nothing at all and a number too large: each must end the run with 2 and not
  // fall back to the default width.
  for (const char* bad : {"--columns=-1", "--columns=wide", "--columns=", "--columns=4097"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunFormat("a\r\n", {bad, "--format=html"}).exit_code, 2);
  }
}

}  // namespace
}  // namespace codewash
