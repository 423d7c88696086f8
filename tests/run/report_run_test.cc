// The report of the codes a file held: one JSON line per input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_host.h"

namespace codewash {
namespace {

std::string Report(const std::string& input, std::vector<std::string> options) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"--report", "-o", "-", "in.pcb"});
  EXPECT_EQ(sim.RunArguments(options), 0);
  EXPECT_EQ(sim.notices().size(), 1u);
  return sim.notices().empty() ? "" : sim.notices().back();
}

TEST(ReportRun, CountsTheCodesByKindAndTheTokensLeft) {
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
  const std::string input =
      "@X1FOn @BOARDNAME@ at @SYSDATE@, @USER@ @USER@ @ENV=HOME@\r\n"
      "x |07 y \x01\r\n@X19\r\n";
  const std::string start =
      "{\"file\":\"IN.PCB\",\"lines_in\":3,\"lines_out\":3,\"removed\":{\"colour\":1,"
      "\"screen\":0,";
  const std::string left =
      "\"bars\":0,\"listing\":0},\"left\":{\"all_codes\":{\"@X19\":1},\"unknown\":{}},"
      "\"ctrl_z_with_bytes_after\":false,\"sauce\":false";
  const std::string kept =
      "\"kept\":{\"@BOARDNAME@\":1,\"@ENV=HOME@\":1,\"@SYSDATE@\":1,\"@USER@\":2}";
  const std::string nothing_removed =
      start + "\"macro\":0,\"clock\":0,\"environment\":0,\"position_delay\":0," + left;
  EXPECT_EQ(Report(input, {"--macros=keep"}),
            nothing_removed + ",\"macros\":{\"mode\":\"keep\"," + kept + "}}");
  EXPECT_EQ(Report(input, {"--macros=map", "--format=pipe"}),
            nothing_removed + ",\"macros\":{\"mode\":\"map\"," + kept +
                ",\"not_mapped\":{\"@ENV=HOME@\":1,\"@SYSDATE@\":1,\"@USER@\":2}},"
                "\"look_alikes\":{\"escaped\":0,\"broken\":1}}");
  EXPECT_EQ(Report(input, {"--format=ctrl-a"}),
            start + "\"macro\":3,\"clock\":1,\"environment\":1,\"position_delay\":0," + left +
                ",\"look_alikes\":{\"escaped\":1,\"broken\":2}}");
}

TEST(ReportRun, TellsTheBytesAfterACtrlZAndASauceRecord) {
  struct Case {
    std::string input;
    const char* expected;
  };
  const std::string sauce = "SAUCE00" + std::string(121, ' ');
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
  EXPECT_TRUE(sim.notices().empty());
  EXPECT_TRUE(sim.FileText("CODES.JSON").starts_with("{\"file\":\"IN.PCB\",\"lines_in\":1,"));
  EXPECT_TRUE(sim.FileText("CODES.JSON").ends_with("}\r\n"));
  EXPECT_NE(sim.FileText("OUT.HTML").find("<span class=\"fF b1\">a</span>"), std::string::npos);
}

}  // namespace
}  // namespace codewash
