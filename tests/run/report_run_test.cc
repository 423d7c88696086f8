// The report of the codes a file held: one JSON line per input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_host.h"

namespace codewash {
namespace {

// Runs one input with a bare --report and the text sent to standard output, so the report arrives
// as a notice and the two never mix. The checks here are EXPECT, since gtest's ASSERT macros need
// a function that returns void. A run without a notice therefore goes on, and the empty string
// returned keeps back() off an empty vector.
std::string Report(const std::string& input, std::vector<std::string> options) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"--report", "-o", "-", "in.pcb"});
  EXPECT_EQ(sim.RunArguments(options), 0);
  EXPECT_EQ(sim.notices().size(), 1u);
  return sim.notices().empty() ? "" : sim.notices().back();
}

// Compares the whole JSON line, so a change to the order of its keys fails here as surely as a
// wrong count.
TEST(ReportRun, CountsTheCodesByKindAndTheTokensLeft) {
  // In the plain run @X1F and @X4E make colour 2, while @X19 and @NUMCALLS@ stay in the text and
  // are counted under all_codes. With --all-codes those two move over: colour becomes 3 and macro
  // 2. The uploader line is dropped whole, which gives 3 lines in, 2 out and listing 1; its bar is
  // not among the 2 bars, which come from |a|b.
  const std::string input =
      "@CLS@@X1FHello @USER@, it is @SYSTIME@ @ENV=PATH@@POS:40@x\r\n"
      "@X19 @NUMCALLS@ @FOO@ @FOO@ @X4E|a|b\r\n"
      "| Uploaded by: someone\r\n";
  EXPECT_EQ(Report(input, {}),
            "{\"file\":\"IN.PCB\",\"lines_in\":3,\"lines_out\":2,\"removed\":{\"colour\":2,"
            "\"screen\":1,\"macro\":1,\"clock\":1,\"environment\":1,\"position_delay\":1,"
            "\"bars\":2,\"listing\":1},\"left\":{\"all_codes\":{\"@NUMCALLS@\":1,\"@X19\":1},"
            "\"unknown\":{\"@FOO@\":2}},\"ctrl_z_with_bytes_after\":false,\"sauce\":false}");
  // With --all-codes the codes it knows are gone; what no table knows is left.
  EXPECT_EQ(Report(input, {"--all-codes"}),
            "{\"file\":\"IN.PCB\",\"lines_in\":3,\"lines_out\":2,\"removed\":{\"colour\":3,"
            "\"screen\":1,\"macro\":2,\"clock\":1,\"environment\":1,\"position_delay\":1,"
            "\"bars\":2,\"listing\":1},\"left\":{\"all_codes\":{},"
            "\"unknown\":{\"@FOO@\":2}},\"ctrl_z_with_bytes_after\":false,\"sauce\":false}");
}

// What keep and map left as written, and what a dialect did with text its board reads as a
// code, only when those options ask for them.
TEST(ReportRun, TellsTheMacrosKeptAndTheLookAlikes) {
  // @USER@ stands twice to show that a token is counted per use under one key. The second line
  // holds what two dialects read as codes: |07 for pipe and the byte 01 for ctrl-a.
  const std::string input =
      "@X1FOn @BOARDNAME@ at @SYSDATE@, @USER@ @USER@ @ENV=HOME@\r\n"
      "x |07 y \x01\r\n@X19\r\n";
  // The expected lines share this beginning and the ending below; only the four counts between
  // them depend on whether macros are replaced.
  const std::string start =
      "{\"file\":\"IN.PCB\",\"lines_in\":3,\"lines_out\":3,\"removed\":{\"colour\":1,"
      "\"screen\":0,";
  // The outer brace is left open, because the macros and look_alikes objects follow sauce when
  // their options are given.
  const std::string left =
      "\"bars\":0,\"listing\":0},\"left\":{\"all_codes\":{\"@X19\":1},\"unknown\":{}},"
      "\"ctrl_z_with_bytes_after\":false,\"sauce\":false";
  // The tokens come in sorted order, not in that of the input: @ENV=HOME@ is last in the text but
  // second here.
  const std::string kept =
      "\"kept\":{\"@BOARDNAME@\":1,\"@ENV=HOME@\":1,\"@SYSDATE@\":1,\"@USER@\":2}";
  const std::string nothing_removed =
      start + "\"macro\":0,\"clock\":0,\"environment\":0,\"position_delay\":0," + left;
  EXPECT_EQ(Report(input, {"--macros=keep"}),
            nothing_removed + ",\"macros\":{\"mode\":\"keep\"," + kept + "}}");
  // not_mapped is a part of kept, not a separate tally: of the four tokens only @BOARDNAME@ is
  // missing from it, so that is the one pipe has a code for.
  EXPECT_EQ(Report(input, {"--macros=map", "--format=pipe"}),
            nothing_removed + ",\"macros\":{\"mode\":\"map\"," + kept +
                ",\"not_mapped\":{\"@ENV=HOME@\":1,\"@SYSDATE@\":1,\"@USER@\":2}},"
                "\"look_alikes\":{\"escaped\":0,\"broken\":1}}");
  // Without --macros the values are put in, so the same tokens count as removed: @BOARDNAME@ and
  // two @USER@ make macro 3, @SYSDATE@ is the clock and @ENV=HOME@ the environment. No macros
  // object is written then.
  EXPECT_EQ(Report(input, {"--format=ctrl-a"}),
            start + "\"macro\":3,\"clock\":1,\"environment\":1,\"position_delay\":0," + left +
                ",\"look_alikes\":{\"escaped\":1,\"broken\":2}}");
}

TEST(ReportRun, TellsTheBytesAfterACtrlZAndASauceRecord) {
  struct Case {
    std::string input;
    const char* expected;
  };
  // A SAUCE record is 128 bytes long: the 7 of its mark and version, then 121 of filler.
  const std::string sauce = "SAUCE00" + std::string(121, ' ');
  // A Ctrl-Z as the very last byte has nothing after it and reports false. In the last case 70,000
  // bytes part the Ctrl-Z from the record, more than 64 KB, so the record must be found far behind
  // the point where the text ended.
  for (const Case& c : {Case{"a\r\n", "\"ctrl_z_with_bytes_after\":false,\"sauce\":false}"},
                        Case{"a\r\n\x1a", "\"ctrl_z_with_bytes_after\":false,\"sauce\":false}"},
                        Case{"a\r\n\x1ajunk", "\"ctrl_z_with_bytes_after\":true,\"sauce\":false}"},
                        Case{"a\r\n\x1a" + std::string(70000, 'x') + sauce,
                             "\"ctrl_z_with_bytes_after\":true,\"sauce\":true}"}}) {
    const std::string report = Report(c.input, {});
    EXPECT_TRUE(report.ends_with(c.expected)) << report;
  }
}

TEST(ReportRun, GoesToTheNamedFileWithAnyFormat) {
  SimHost sim;
  sim.AddFile("IN.PCB", "@X1Fa\r\n");
  EXPECT_EQ(sim.RunArguments({"--report=codes.json", "--format=html", "-o", "out.html", "in.pcb"}),
            0);
  // A report with a file of its own leaves no notice. In the file the line ends with CR LF, which
  // the notice does not carry.
  EXPECT_TRUE(sim.notices().empty());
  EXPECT_TRUE(sim.FileText("CODES.JSON").starts_with("{\"file\":\"IN.PCB\",\"lines_in\":1,"));
  EXPECT_TRUE(sim.FileText("CODES.JSON").ends_with("}\r\n"));
  EXPECT_NE(sim.FileText("OUT.HTML").find("<span class=\"fF b1\">a</span>"), std::string::npos);
}

TEST(ReportRun, AReportFileThatTheRunReadsOrWritesIsRefusedBeforeAnythingChanges) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // the refusal
  };
  // The clash is found by name, whatever its case, and also for outputs that do not exist yet,
  // such as new.txt. The last case names the second input of a batch: other.pcb comes first, yet
  // it must not be converted before the refusal.
  const std::vector<Case> cases = {
      {{"--report=in.pcb", "in.pcb"},
       "codewash: in.pcb: refused: the report would replace the input IN.PCB"},
      {{"--report=IN.PCB", "-o", "-", "in.pcb"},
       "codewash: IN.PCB: refused: the report would replace the input IN.PCB"},
      {{"--report=OUT.TXT", "-o", "out.txt", "in.pcb"},
       "codewash: OUT.TXT: refused: the report would replace the output out.txt"},
      {{"--report=new.txt", "--format=html", "-o", "new.txt", "in.pcb"},
       "codewash: new.txt: refused: the report would replace the output new.txt"},
      {{"--report=strip.$$$", "in.pcb"},
       "codewash: strip.$$$: refused: the report would replace the work file Strip.$$$"},
      {{"--report=txt/in.pcb", "-d", "txt", "in.pcb"},
       "codewash: txt/in.pcb: refused: the report would replace the output txt/in.pcb"},
      {{"--report=in.pcb", "-d", "txt", "other.pcb", "in.pcb"},
       "codewash: in.pcb: refused: the report would replace the input in.pcb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // The refusal must be the same with a terminal and without one.
    for (const bool terminal : {false, true}) {
      SimHost sim;
      sim.terminal = terminal;
      sim.AddFile("IN.PCB", "@X1Fin\r\n");
      sim.AddFile("OTHER.PCB", "other\r\n");
      sim.AddFile("OUT.TXT", "old out\r\n");
      sim.AddFile("Strip.$$$", "old work\r\n");
      EXPECT_EQ(sim.RunArguments(c.arguments), 58);
      // The whole list is compared, so a second notice beside the refusal fails too.
      EXPECT_EQ(sim.notices(), std::vector<std::string>{c.line});
      EXPECT_EQ(sim.FileText("IN.PCB"), "@X1Fin\r\n");
      EXPECT_EQ(sim.FileText("OUT.TXT"), "old out\r\n");
      EXPECT_EQ(sim.FileText("Strip.$$$"), "old work\r\n");
      EXPECT_FALSE(sim.Exists("NEW.TXT"));
      EXPECT_FALSE(sim.Exists("TXT/IN.PCB"));
      EXPECT_FALSE(sim.Exists("TXT/OTHER.PCB"));
      EXPECT_EQ(sim.open_handles(), 0);
    }
  }
}

TEST(ReportRun, NoClashWhereNothingIsReplaced) {
  SimHost sim;
  sim.AddFile("IN.PCB", "@X1Fin\r\n");
  // The work file is not written when the output goes elsewhere.
  EXPECT_EQ(sim.RunArguments({"--report=strip.$$$", "-o", "out.txt", "in.pcb"}), 0);
  EXPECT_EQ(sim.FileText("OUT.TXT"), "in\r\n");
  EXPECT_TRUE(sim.FileText("Strip.$$$").starts_with("{\"file\":\"IN.PCB\""));
  // A device takes both the text and the report.
  sim.AddDevice("NUL");
  EXPECT_EQ(sim.RunArguments({"--report=nul", "-o", "nul", "in.pcb"}), 0);
  // The test asks only that both are there, not which of them the device got first.
  EXPECT_NE(sim.FileText("NUL").find("in\r\n"), std::string::npos);
  EXPECT_NE(sim.FileText("NUL").find("{\"file\":\"IN.PCB\""), std::string::npos);
}

// A name that is not UTF-8 is read as CP437 whole, so the JSON line and the page title are
// always valid UTF-8.
TEST(ReportRun, ANameThatIsNotUtf8IsReadAsCp437InTheReportAndTheTitle) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // The bytes of a bad name are each turned into their CP437 character: C0 80 gives two
  // characters, and F4 90 80 80 gives four.
  const Case cases[] = {
      {"\xc3\x9c.PCB", "\xc3\x9c.PCB"},                              // UTF-8: as it is
      {"\xc0\x80.PCB", "\xe2\x94\x94\xc3\x87.PCB"},                  // overlong: "└Ç"
      {"\xed\xa0\x80.PCB", "\xcf\x86\xc3\xa1\xc3\x87.PCB"},          // a surrogate: "φáÇ"
      {"\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},  // past U+10FFFF: "⌠ÉÇÇ"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    SimHost sim;
    sim.AddFile(c.name, "a\r\n");
    EXPECT_EQ(sim.RunArguments({"--report", "--format=html", "-o", "out.html", c.name}), 0);
    ASSERT_EQ(sim.notices().size(), 1u);
    // The report and the page title must show the same name, so both are checked from one run.
    EXPECT_TRUE(sim.notices()[0].starts_with("{\"file\":\"" + c.shown + "\",")) << sim.notices()[0];
    EXPECT_NE(sim.FileText("OUT.HTML").find("<title>" + c.shown + "</title>"), std::string::npos);
  }
}

}  // namespace
}  // namespace codewash
