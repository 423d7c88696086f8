// The coloured formats: the board's colours read beside the plain text, and the text of every
// format equal to the plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/format_text.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Runs one input through the program with its output sent to standard output, then checks the
// coloured formats in two ways. Fixed cases compare colours and markup with expected strings,
// while ExpectSameText strips the markup again and compares what is left with a text run of the
// same input and options. The remaining tests cover combinations and format names that are refused
// with code 2.
struct Output {
  int exit_code;
  std::string text;
};

// Sends the output to standard output, so the captured string is the whole result. The words are
// joined straight to the file name and must be empty or start with a semicolon. The options are
// taken by value because the output and input arguments are appended to them.
Output RunFormat(const std::string& input, const std::string& words,
                 std::vector<std::string> options) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"-o", "-", "in.pcb" + words});
  const int exit_code = sim.RunArguments(options);
  return {exit_code, sim.standard_output()};
}

// Only the formats the writers make of glyphs are passed to a terminal as they are; the plain
// text is CP437 and a terminal must still show each byte as its glyph.
TEST(FormatRun, TheHostIsToldWhichOutputsTakeUtf8) {
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> utf8;
  } kCases[] = {
      {{"-o", "-"}, {}},
      {{"--format=text", "-o", "-"}, {}},
      {{"--format=utf8", "-o", "-"}, {"<STDOUT>"}},
      {{"--format=ansi", "-o", "-"}, {"<STDOUT>"}},
      {{"--format=html-fragment", "-o", "out.html"}, {"OUT.HTML~1"}},  // its temporary, by key
      {{"--format=html"}, {}},             // the work file is made anew: never a terminal
      {{"--format=pipe", "-o", "-"}, {}},  // a board's dialect is CP437 bytes
      {{"--format=pcboard", "-o", "out.pcb"}, {}},
  };
  for (const auto& c : kCases) {
    SimHost sim;
    sim.AddFile("IN.PCB", "@X1Fhello\r\n");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("in.pcb");
    ASSERT_EQ(sim.RunArguments(arguments), 0);
    EXPECT_EQ(sim.utf8_outputs(), c.utf8) << testing::PrintToString(c.options);
  }
}

TEST(FormatRun, ColoursFollowTheBoardsReading) {
  struct Case {
    const char* name;
    std::string input;
    std::string words;
    std::vector<std::string> options;
    std::string expected;  // the ansi output as DescribeAnsi shows it
  };
  // In the expected text {1F} means background 1 and foreground F. A colour still in force is
  // shown again at the start of the next line that has text. Codes on dropped lines count: the
  // @X0A at the end of the "Uploaded by" line colours "third". @X00 saves 1F and @XFF brings it
  // back after 4E. In the join, removing @X1F from "@X@X1F0Fhello" leaves @X0F, which the plain
  // pass removes too, but the colour is read from the original bytes and stays 1F.
  const std::vector<Case> cases = {
      {"a pure cut", "@X1Fhello @X4Eworld@X07!\r\n", "", {}, "{1F}hello {4E}world{07}!\n"},
      {"a macro between two colours",
       "@X0BCaller: @X0F@USER@@X07 from @CITY@\r\n",
       "",
       {},
       "{0B}Caller: {0F}Tobin Vale{07} from Elmridge, Idaho \n"},
      {"the clock codes",
       "@X1E@SYSDATE@@X07 at @X0A@SYSTIME@\r\n",
       "",
       {},
       "{1E}12-21-94{07} at {0A}13:05\n"},
      {"a code the plain pass keeps", "@X1Fa@X19b\r\n", "", {}, "{1F}a@X19b\n"},
      {"the same code with --all-codes", "@X1Fa@X19b\r\n", "", {"--all-codes"}, "{1F}a{19}b\n"},
      {"small letters are no code", "@X1Fa@x4eb\r\n", "", {}, "{1F}a@x4eb\n"},
      {"colour carried across lines, dropped ones too",
       "@X1Ffirst\r\nsecond\r\n@X4E@CLS@\r\n| Uploaded by: someone@X0A\r\nthird\r\n",
       "",
       {},
       "{1F}first\n{1F}second\n\n{0A}third\n"},
      {"the save and restore pair", "@X1Fa@X00@X4Eb@XFFc\r\n", "", {}, "{1F}a{4E}b{1F}c\n"},
      {"a join: the text follows the plain pass, the colour the reading",
       "@X@X1F0Fhello\r\n",
       "",
       {},
       "{1F}hello\n"},
      {"UPCASE changes the text, never the colour",
       "@X1Fhello @X0E@USER@\r\n",
       ";UPCASE",
       {},
       "{1F}HELLO {0E}TOBIN VALE\n"},
      {"LOCASE too", "@X1FHello @X0EWORLD\r\n", ";LOCASE", {}, "{1F}hello {0E}world\n"},
      {"RBLANK drops the blank line, the colour stays",
       "@X1F  \r\n@X0E\r\ntext\r\n",
       ";RBLANK",
       {},
       "{0E}text\n"},
      {"bars and the listing's description",
       "@X0EREK.ZIP    123456  12-21-94\r\n@X0Ajust | a | bar\r\n",
       "",
       {},
       "{0E}REK.ZIP    123456  12-21-94  Description not yet available\n"
       "{0A}just  a  bar\n"},
      {"control bytes show as glyphs, a tab stays",
       "@X1Fa\x1b[31m\tb\r\n",
       "",
       {},
       "{1F}a\xe2\x86\x90[31m\tb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    options.push_back("--format=ansi");
    const Output out = RunFormat(c.input, c.words, options);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(DescribeAnsi(out.text), c.expected);
  }
}

TEST(FormatRun, ColoursFromDarkGreyUpAreBoldOrBright) {
  const struct {
    const char* code;
    std::vector<std::string> options;
    std::string sgr;
  } cases[] = {
      {"@X17", {}, "\x1b[0;37;44m"},
      {"@X18", {}, "\x1b[0;1;30;44m"},  // dark grey: bold black
      {"@X08", {}, "\x1b[0;1;30;40m"},
      {"@X1F", {}, "\x1b[0;1;37;44m"},
      {"@X71", {"--ice"}, "\x1b[0;34;47m"},
      {"@X81", {"--ice"}, "\x1b[0;34;100m"},  // dark grey behind, bright black
      {"@X81", {}, "\x1b[0;5;34;40m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<std::string> options = c.options;
    options.push_back("--format=ansi");
    EXPECT_EQ(RunFormat(std::string(c.code) + "a\r\n", "", options).text, c.sgr + "a\x1b[0m\n");
  }
}

TEST(FormatRun, TheHighBackgroundBitBlinksOrBrightensWithIce) {
  // In CE the background C is 8 + 4: red, code 41, with the high bit shown as blink, code 5. The
  // foreground E is 8 + 6: bold, code 1, and yellow, code 33. With --ice the high bit brightens
  // the background instead, so 41 becomes 101 and the blink goes.
  EXPECT_EQ(RunFormat("@XCEa\r\n", "", {"--format=ansi"}).text, "\x1b[0;1;5;33;41ma\x1b[0m\n");
  EXPECT_EQ(RunFormat("@XCEa\r\n", "", {"--format=ansi", "--ice"}).text,
            "\x1b[0;1;33;101ma\x1b[0m\n");
  // The background C again splits into 4, #aa0000, and a blink. The fragment carries its colours
  // in style attributes.
  EXPECT_EQ(RunFormat("@XC1a\r\n", "", {"--format=html-fragment"}).text,
            "<pre class=\"codewash\" style=\"color:#aaaaaa;background:#000000;"
            "font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,Menlo,monospace\">\n"
            "<span style=\"color:#0000aa;background:#aa0000;text-decoration:blink\">a</span>\n"
            "</pre>\n");
  // The full page uses classes in place of inline colours, and with --ice the background keeps all
  // four bits as bC.
  const std::string page = RunFormat("@XC1a\r\n", "", {"--format=html", "--ice"}).text;
  EXPECT_NE(page.find("<span class=\"f1 bC\">a</span>"), std::string::npos) << page;
}

TEST(FormatRun, TheHtmlPageIsNamedAfterTheInputAndEscapesItsText) {
  const std::string page = RunFormat("@X1F<a href=\"x\">&amp;</a>\r\n", "", {"--format=html"}).text;
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page;
  EXPECT_NE(page.find("<title>IN.PCB</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<span class=\"fF b1\">"), std::string::npos);
  EXPECT_NE(page.find("&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;"), std::string::npos)
      << page;
  EXPECT_TRUE(page.ends_with("</pre>\n</body>\n</html>\n"));

  // Standard input has no name of its own: the page says what it was.
  SimHost sim;
  sim.AddFile(SimHost::kStandardInputFile, "text\r\n");
  ASSERT_EQ(sim.RunArguments({"--format=html", "-o", "-", "-"}), 0);
  EXPECT_NE(sim.standard_output().find("<title>standard input</title>"), std::string::npos)
      << sim.standard_output();
}

TEST(FormatRun, TheTransformsTakeNoFormatAndNoReport) {
  for (const char* word : {";ENCRIPT", ";decript"}) {
    for (const auto& [option, refusal] : {std::pair{"--format=utf8", "takes no --format"},
                                          std::pair{"--report", "takes no --report"}}) {
      SCOPED_TRACE(std::string(option) + word);
      SimHost sim;
      sim.AddFile("IN.PCB", "AB\r\n");
      // Both words are tried with both options, in capitals and small letters. Code 2 with a
      // single notice means the call was turned down as a mistake; the checks after it show that
      // the input is unchanged and no output was created.
      EXPECT_EQ(sim.RunArguments({option, "-o", "OUT.TXT", std::string("in.pcb") + word}), 2);
      ASSERT_EQ(sim.notices().size(), 1u);
      EXPECT_NE(sim.notices().back().find(refusal), std::string::npos) << sim.notices().back();
      EXPECT_EQ(sim.FileText("IN.PCB"), "AB\r\n");
      EXPECT_FALSE(sim.Exists("OUT.TXT"));
    }
  }
}

TEST(FormatRun, AFormatNameMustBeKnown) {
  SimHost sim;
  sim.AddFile("IN.PCB", "AB\r\n");
  EXPECT_EQ(sim.RunArguments({"--format=pdf", "in.pcb"}), 2);
  // A --format without a value must fail as well, rather than fall back to some default.
  EXPECT_EQ(sim.RunArguments({"--format", "in.pcb"}), 2);
}

// The text of utf8, of ansi without its escapes and of html without its tags is the text
// output with LF line ends and CP437 as Unicode, once the rows a wrap made are taken as the
// lines they are: each format wraps as a screen of its width would.
void ExpectSameText(const std::string& input, const std::string& words,
                    const std::vector<std::string>& options) {
  const Output text = RunFormat(input, words, options);
  struct Wrap {
    const char* option;
    int html, others;  // the columns of the html formats and of the others
  };
  for (const auto& [name, format] :
       {std::pair{"utf8", OutputFormat::kUtf8}, std::pair{"ansi", OutputFormat::kAnsi},
        std::pair{"html", OutputFormat::kHtml},
        std::pair{"html-fragment", OutputFormat::kHtmlFragment}}) {
    std::vector<std::string> with = options;
    with.push_back(std::string("--format=") + name);
    std::vector<std::string> unwrapped = with;
    unwrapped.push_back("--columns=0");
    const Output out = RunFormat(input, words, unwrapped);
    EXPECT_EQ(out.exit_code, text.exit_code) << name;
    // Read back as a text output: a line's own LF before a CR LF keeps it one line there.
    const std::string lines = TextOfFormat(format, out.text);
    EXPECT_EQ(UnicodeAsText(lines), text.text) << name;
    const bool html = format == OutputFormat::kHtml || format == OutputFormat::kHtmlFragment;
    for (const Wrap& wrap : {Wrap{nullptr, 80, 0}, Wrap{"--columns=33", 33, 33}}) {
      std::vector<std::string> wrapping = with;
      if (wrap.option) wrapping.push_back(wrap.option);
      const Output rows = RunFormat(input, words, wrapping);
      EXPECT_EQ(rows.exit_code, text.exit_code) << name;
      EXPECT_EQ(TextOfFormat(format, rows.text), WrapRows(lines, html ? wrap.html : wrap.others))
          << name << " " << (wrap.option ? wrap.option : "");
    }
  }
}

TEST(FormatRun, EveryFormatHoldsThePlainText) {
  // Each input runs with these three sets and three word lists, nine combinations, and each of
  // those makes one text run and four format runs. A large corpus therefore costs time quickly.
  const std::vector<std::vector<std::string>> option_sets = {{}, {"--all-codes"}, {"--lf"}};
  std::vector<std::string> inputs;
  for (const char* name : {"WELCOME.PCB", "BULLETIN.PCB", "FILES.PCB"}) {
    inputs.push_back(ExampleText(name));
  }
  for (const auto& path : CorpusFiles()) inputs.push_back(ReadFileBytes(path));
  // Lines that hold an LF with a CR LF after it, one coloured: a text output's CR LF does not
  // always end a line (found by the format fuzz target).
  inputs.push_back("a\n\r\nb\r\n@X1Fc\n@X4E\r\nd\r\nend\n");
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (const char* words : {"", ";RBLANK", ";UPCASE;LOCASE"}) {
      for (const auto& options : option_sets) {
        // The trace gives the index and words but not the options. Indexes 0 to 2 are the named
        // examples, the corpus files follow in order, and the last is the literal with mixed line
        // ends.
        SCOPED_TRACE(testing::Message() << "input " << k << words);
        ExpectSameText(inputs[k], words, options);
      }
    }
  }
}

}  // namespace
}  // namespace codewash
